#pragma once

// The operating system's side of replacing the running program file and starting the new one.
// Every step answers the system's error, or an empty one on success.

#include <chrono>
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


// Whether the bytes are a program file for the same machine as the program file `running`
// (the same executable format, word size, byte order and processor).
bool same_kind_of_program(std::span<const std::uint8_t> bytes, const std::filesystem::path& running);

// The environment variable by which start_detached names, to the program it starts, the
// processes that program must outlast: the starting process and its child processes at that
// moment (in the desktop program, the web engine's helpers, which may end after it), each as
// "<process id>:<start time>", separated by blanks.
inline constexpr const char* kReplacedProcessesVariable = "TALLYROOK_REPLACED_PROCESSES";

// Starts the program without arguments as a process of its own: a new session, the
// environment and the working folder of this process plus kReplacedProcessesVariable, and
// nothing else (no open files, standard streams on /dev/null, default signal handling). Nothing
// waits for it.
std::error_code start_detached(const std::filesystem::path& program);

// In a program that start_detached started: waits until every process named in
// kReplacedProcessesVariable has ended (a process that became a zombie has), `limit` at most, and
// removes the variable from the environment. Answers at once when the variable is absent. True
// when none of them runs any more, false when the wait ended at its limit. Call it before any
// other thread starts.
bool wait_for_replaced_processes(std::chrono::milliseconds limit);

}  // namespace tallyrook
