#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/outcome.h"

namespace tallyrook {

// Whether something is at the path: false only when the operating system reports that nothing
// is found there; any other failure to read the metadata is answered with the system's text.
Outcome<bool> path_exists(const std::filesystem::path& path);

// The whole file as UTF-8 text. Fails with the system's text, or with "stream did not contain
// valid UTF-8" for bytes that are not UTF-8.
Outcome<std::string> read_text_file(const std::filesystem::path& path);

// Replaces the file's content whole: the text goes into a new file in the same folder, is
// flushed to disk and renamed over the path, so a reader sees the old or the new content and
// never a part. A file that exists but may not be written is refused like a direct write
// would be, and the replacement keeps the old file's permission bits. Fails with the system's
// text.
Outcome<void> replace_file(const std::filesystem::path& path, std::string_view text);

// The first half of a replacement: a new, empty file beside `path`, named "<name>.tmp-<digits>",
// with the permission bits of the file at `path`. A file there that may not be written is
// refused like a direct write would be. Answers the new file's path.
Outcome<std::filesystem::path> create_replacement(const std::filesystem::path& path);

// The second half: the finished file `temp` is flushed to disk, renamed over `path` and the
// folder flushed, so after a crash `path` holds the old file or the new one, whole. On failure
// `temp` is removed. Fails with the system's text.
Outcome<void> install_replacement(const std::filesystem::path& temp, const std::filesystem::path& path);

// Removes the temporary files that replacements of `path` killed before their rename left
// beside it ("<name>.tmp-<digits>"), and nothing else.
void remove_replacement_leftovers(const std::filesystem::path& path);

// Flushes a folder's entries (names created, renamed or removed) to disk.
Outcome<void> sync_folder(const std::filesystem::path& dir);

}  // namespace tallyrook
