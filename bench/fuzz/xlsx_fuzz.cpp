// libFuzzer target: a file opened as an Office Open XML workbook (xlsx): the package's
// relationships, the workbook, shared-string and styles parts, then every sheet part, each
// streamed through the XML parser, and every cell turned into its text.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_every_sheet(&tallyrook::open_xlsx_workbook, data, size);
    return 0;
}
