#pragma once

#include <filesystem>
#include <optional>

namespace tallyrook {

// The running program's file as it is now, from the system's link to it (`link`, by default
// /proc/self/exe). When the file was replaced or removed while the program runs (a reinstall),
// the link names the old file with " (deleted)" after it; the answer is then the path the
// program was started from, where a reinstalled program now lies. Nothing when the link cannot
// be read.
std::optional<std::filesystem::path> running_program_file(const std::filesystem::path& link = "/proc/self/exe");

}  // namespace tallyrook
