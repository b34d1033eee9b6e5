#pragma once

// What the workbook fuzz targets share: the input as a file that a reader opens by its path (an
// in-memory file, reached through /proc/self/fd), and a read of every sheet as the command
// reads them, each cell turned into its text.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/workbook_sheets.h"

namespace tallyrook::fuzz {

using Opener = Outcome<std::unique_ptr<Workbook>> (*)(const std::string&);

inline void read_every_sheet(Opener open, const std::uint8_t* data, std::size_t size) {
    static const int fd = memfd_create("workbook", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
    auto workbook = open(path);
    if (!workbook) return;
    std::size_t sheets = (*workbook)->sheet_names().size();
    // In order, as the command reads them, then the first again: a reader that walks one part
    // for all sheets starts over.
    for (std::size_t i = 0; i <= sheets && sheets > 0; ++i) {
        auto range = (*workbook)->read_sheet(i == sheets ? 0 : i);
        if (!range) continue;
        for (std::size_t k = 0; k < range->cell_count(); ++k) (void)cell_to_text(range->cell(k).cell);
    }
}

}  // namespace tallyrook::fuzz
