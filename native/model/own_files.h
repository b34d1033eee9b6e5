#pragma once

// The program's own files, and the files the user names, checked against them before anything
// is read or written there.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/outcome.h"
#include "model/file_io.h"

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

// A file the user chose to write, checked and with its folder held open: what is written goes
// into the folder that was checked, whatever happens to the path meanwhile.
class WriteTarget {
  public:
    // The path as the user named it.
    const std::filesystem::path& path() const { return path_; }

    // Replaces the file whole with the bytes (OpenFolder::replace, with its `mode`). A folder that
    // could not be opened fails here, with the system's text, like every other failure to write.
    Outcome<void> replace(std::string_view bytes, mode_t mode = 0666) const;

  private:
    friend Outcome<WriteTarget> file_to_write(const Host& host, std::string_view path);
    WriteTarget(std::filesystem::path path, std::string name, Outcome<OpenFolder> folder)
        : path_(std::move(path)), name_(std::move(name)), folder_(std::move(folder)) {}

    std::filesystem::path path_;
    std::string name_;
    Outcome<OpenFolder> folder_;
};

// A path the page passes for a file the user chose to write: refused like file_to_read, and
// when it names one of the program's own files, however it is reached (folders or files reached
// through symbolic links, bind mounts or other names, "." and ".."): anything in a `tournaments`
// folder, the data directory's own entries, in every folder that is or may become the data
// directory, and the running program's file with its "exe.new" and "exe.old" copies. Folders
// and files are compared by identity (device and inode), never by their path text.
Outcome<WriteTarget> file_to_write(const Host& host, std::string_view path);

}  // namespace tallyrook
