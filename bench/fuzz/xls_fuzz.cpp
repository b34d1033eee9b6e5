// libFuzzer target: bytes as an Excel 97-2003 workbook file (a compound file holding BIFF
// records) through the xls reader as the workbook commands use it: the workbook opened, every
// sheet read and every cell turned into its text.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/workbook.h"
#include "spreadsheet/workbook_sheets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallyrook;
    // The reader opens a path: the input becomes a file in memory.
    static const int fd = memfd_create("xls_fuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    auto workbook = open_xls_workbook(path);
    if (!workbook) return 0;
    for (std::size_t i = 0; i < (*workbook)->sheet_names().size(); ++i) {
        auto range = (*workbook)->read_sheet(i);
        if (!range) continue;
        for (std::size_t k = 0; k < range->cell_count(); ++k) (void)cell_to_text(range->cell(k).cell);
    }
    return 0;
}
