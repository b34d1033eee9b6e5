#pragma once

// Installing a downloaded update: the bytes are checked against the download that the last
// check offered, put in place of the running program file (the old one kept beside it as
// "exe.old"), the new program is started and this one ends.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <system_error>

#include "core/command.h"
#include "core/host.h"
#include "core/outcome.h"
#include "model/own_files.h"
#include "update/asset.h"

namespace tallyrook {

// Succeeds when the bytes are exactly the asset's size long and their SHA-256 digest is the
// asset's sha256 (letter case aside); fails with kDownloadDamaged.
Outcome<void> verify_download(std::span<const std::uint8_t> bytes, const Asset& asset);

// Renames the new file over the program file (tests replace it to make that step fail).
using PutInPlace = std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

// Puts the bytes in place of the program file. The new program is first written whole as
// "exe.new" and a copy of the old one as "exe.old", both flushed to disk; then one rename
// replaces the program file, so the program's name holds the old or the new program at every
// moment. Fails with the step's text, leaving the old program under its name and nothing of
// this attempt beside it.
Outcome<void> swap_program_file(const std::filesystem::path& program, std::span<const std::uint8_t> bytes,
                                const PutInPlace& put_in_place);

// swap_program_file on the running program file, after checking that the bytes are a
// program for this machine; answers the program file's path.
Outcome<std::filesystem::path> swap_executable(Host& host, std::span<const std::uint8_t> bytes);

// Starts the program file as a new, independent process without arguments.
Outcome<void> relaunch(const std::filesystem::path& program);

// The command, on a raw body of the new program's bytes. On success the new program has
// been started and this process has been asked to end with exit code 0 after the reply.
Outcome<void> install_update(Host& host, const Call& call);

// The most bytes install_update can use now: the size of the remembered download (none
// remembered: 0, so that the body is not held at all).
std::uint64_t install_byte_limit(Host& host);

// Deletes the "exe.old" copy that an earlier update left beside the program file; every
// failure is ignored (a missing file included).
void remove_old_executable(Host& host);

}  // namespace tallyrook
