#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/outcome.h"

namespace tallyrook {

// A file descriptor that is closed with the object.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    // Gives up the descriptor without closing it.
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes the descriptor now; a failure of close (a write the file system could not finish)
    // is answered as the system's text.
    Outcome<void> close();

  private:
    int fd_ = -1;
};

// The system's text for an error number: its message and " (os error <n>)".
std::string errno_text(int code);

// Whether something is at the path: false only when the operating system reports that nothing
// is found there; any other failure to read the metadata is answered with the system's text.
Outcome<bool> path_exists(const std::filesystem::path& path);

// The whole file as UTF-8 text. Fails with the system's text, or with "stream did not contain
// valid UTF-8" for bytes that are not UTF-8.
Outcome<std::string> read_text_file(const std::filesystem::path& path);

// Everything that is left to read from the descriptor. Fails with the system's text.
Outcome<std::string> read_all(int fd);

// Writes all the bytes to the descriptor. Fails with the system's text.
Outcome<void> write_all(int fd, std::string_view bytes);

// A folder opened once. Files are created, renamed and removed in it through its handle, so they
// land in the folder that was opened whatever happens to its path later (a folder renamed, or
// swapped for a symbolic link to another one).
class OpenFolder {
  public:
    // Opens the folder (an empty path is the working folder). Fails with the system's text.
    static Outcome<OpenFolder> open(const std::filesystem::path& dir);

    int fd() const { return fd_.get(); }

    // Replaces the entry `name` of this folder whole with `bytes`. The bytes go into a new file
    // of this folder that has no name until it is complete and flushed to disk; it then takes
    // the name in one rename and the folder is flushed. A reader sees the old content or the new
    // and never a part, and a process killed meanwhile leaves no file behind. A file at `name`
    // that may not be written is refused like a direct write would be; the replacement keeps its
    // permission bits, and a new file gets `new_file_mode` less the umask. Fails with the
    // system's text.
    Outcome<void> replace(const std::string& name, std::string_view bytes, mode_t new_file_mode = 0666) const;

    // Removes the temporary files "<name>.tmp-<digits>" that replacements of `name` killed
    // before their rename left in this folder (a replacement names its file so only where the
    // file system cannot make a nameless one, and for the instant of its rename), and nothing
    // else.
    void remove_replacement_leftovers(const std::string& name) const;

    // Flushes the folder's entries (names created, renamed or removed) to disk.
    Outcome<void> sync() const;

  private:
    explicit OpenFolder(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

// Replaces the file's content whole, as OpenFolder::replace does in the file's folder. A new file
// is created for its owner alone: this is for the program's own files in the data directory.
Outcome<void> replace_file(const std::filesystem::path& path, std::string_view text);

// Puts the finished file `temp` in place of `path` (both in one folder): `temp` is flushed to
// disk, renamed over `path` and the folder flushed, so after a crash `path` holds the old file
// or the new one, whole. On failure `temp` is removed. Fails with the system's text.
Outcome<void> install_replacement(const std::filesystem::path& temp, const std::filesystem::path& path);

// Removes the temporary files that replacements of `path` killed before their rename left
// beside it ("<name>.tmp-<digits>"), and nothing else.
void remove_replacement_leftovers(const std::filesystem::path& path);

// The name that a replacement's temporary file `entry` ("<name>.tmp-<digits>") was to replace,
// when `entry` is named so.
std::optional<std::string_view> name_replaced_by(std::string_view entry);

// As the program ends with replacements still under way (a file written to a share that answers
// slowly or not at all, which the end does not wait for): removes their temporary files, so that
// none of them stays in the folder the user chose. Answers whether that was done within `bound`;
// a folder that does not answer is left to itself after it.
bool remove_unfinished_replacements(std::chrono::milliseconds bound);

// Flushes a folder's entries (names created, renamed or removed) to disk.
Outcome<void> sync_folder(const std::filesystem::path& dir);

// Creates the folder, and every missing folder above it, for its owner alone (0700), and takes
// away the access of other users from it when it exists already and belongs to this user (an
// earlier version created it readable by all). A folder of another user, or one whose bits
// cannot be changed (a FAT stick), is left as it is. Fails with the system's text when the
// folder cannot be created.
Outcome<void> make_private_folder(const std::filesystem::path& dir);

}  // namespace tallyrook
