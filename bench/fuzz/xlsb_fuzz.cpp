// libFuzzer target: a file read as an Excel binary workbook (xlsb), as read_xlsx_sheets reads it:
// the package's relationships, then the binary records of the workbook, shared-string, styles
// and sheet parts under the caps of the whole workbook, and the answer written.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_whole_workbook("xlsb", data, size);
    return 0;
}
