// libFuzzer target: a file read as an OpenDocument spreadsheet (ods), as read_xlsx_sheets reads
// it: content.xml walked for the sheet names, then through every sheet under the caps of the
// whole workbook, and the answer written.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_whole_workbook("ods", data, size);
    return 0;
}
