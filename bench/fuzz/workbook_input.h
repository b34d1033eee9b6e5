#pragma once

// What the workbook fuzz targets share: the input as a file of the target's format, read as the
// command reads it: every sheet of the workbook together, under the caps of the whole workbook,
// and the answer written as the command replies. The file lives in memory and is reached by a
// name with the format's extension (a link to /proc/self/fd), so that the extension chooses
// the reader as it does for the user's files.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/json_writer.h"
#include "spreadsheet/workbook_sheets.h"

namespace tallyrook::fuzz {

inline void read_whole_workbook(const char* extension, const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("workbook", MFD_CLOEXEC);
    static const std::string path = [](const char* ext) {
        char folder[] = "/tmp/tallyrook-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        std::string link = std::string(folder) + "/book." + ext;
        if (symlink(("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd)).c_str(), link.c_str()) != 0)
            std::abort();
        return link;
    }(extension);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
    auto sheets = read_workbook_sheets(path);
    if (sheets) (void)to_json_text(*sheets);
}

}  // namespace tallyrook::fuzz
