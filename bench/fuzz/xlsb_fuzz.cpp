// libFuzzer target: a file opened as an Excel binary workbook (xlsb): the package's
// relationships, then the binary records of the workbook, shared-string, styles and sheet
// parts, and every cell turned into its text.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_every_sheet(&tallyrook::open_xlsb_workbook, data, size);
    return 0;
}
