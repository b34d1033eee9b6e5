// libFuzzer target: a file read as an Office Open XML workbook (xlsx), as read_xlsx_sheets reads
// it: the package's relationships, the workbook, shared-string and styles parts, then every
// sheet part, each streamed through the XML parser under the caps of the whole workbook, and
// the answer written.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_whole_workbook("xlsx", data, size);
    return 0;
}
