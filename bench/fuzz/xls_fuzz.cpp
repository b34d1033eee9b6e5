// libFuzzer target: a file read as an Excel 97-2003 workbook (a compound file holding BIFF
// records), as read_xlsx_sheets reads it: the workbook opened, every sheet read under the caps
// of the whole workbook, and the answer written.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_whole_workbook("xls", data, size);
    return 0;
}
