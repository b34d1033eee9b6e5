#pragma once

// The program's own files, and the paths of files the user names, checked against them before
// anything is read or written there.

#include <filesystem>
#include <string_view>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

// The copies of the program file that an update leaves beside it.
inline constexpr std::string_view kNewProgramExtension = "exe.new";
inline constexpr std::string_view kOldProgramExtension = "exe.old";

// The program file's name with its extension replaced ("app.exe" -> "app.exe.new"; a name
// without one gets it added: "tallyrook" -> "tallyrook.exe.new").
std::filesystem::path beside_program(const std::filesystem::path& program, std::string_view extension);

// A path the page passes for a file the user chose to read. Refused when it holds a NUL
// character: the system would end the name there and read another file.
Outcome<std::filesystem::path> file_to_read(std::string_view path);

// A path the page passes for a file the user chose to write: refused like file_to_read, and
// when it names one of the program's own files, however it is spelled (folders reached through
// symbolic links, "." and "..", a symbolic or hard link to such a file): anything in the
// `tournaments` folder or the data directory's own entries, in every folder that is or may
// become the data directory, and the running program's file with its "exe.new" and "exe.old"
// copies.
Outcome<std::filesystem::path> file_to_write(const Host& host, std::string_view path);

}  // namespace tallyrook
