#pragma once

// The operating system's side of replacing the running program file and starting the new one.
// Every step answers the system's error, or an empty one on success.

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace tallyrook {

// Writes the bytes to `path` (created, or its content replaced) with the permission bits of
// `like`, and flushes the file to disk before it answers.
std::error_code write_program_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                   const std::filesystem::path& like);

// Copies `from` to `to` (created, or its content replaced) with `from`'s permission bits,
// flushed to disk.
std::error_code copy_program_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` to `to`, replacing `to` in one step.
std::error_code rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

std::error_code remove_file(const std::filesystem::path& path);

// Flushes the folder's entries (new names, renames) to disk. Some file systems cannot; the
// caller goes on either way.
void sync_folder(const std::filesystem::path& folder);

// Whether the bytes are a program file for the same machine as the program file `running`
// (the same executable format, word size, byte order and processor).
bool same_kind_of_program(std::span<const std::uint8_t> bytes, const std::filesystem::path& running);

// Starts the program without arguments as a process of its own: a new session, the
// environment and the working folder of this process and nothing else (no open files, standard
// streams on /dev/null, default signal handling). Nothing waits for it.
std::error_code start_detached(const std::filesystem::path& program);

}  // namespace tallyrook
