// libFuzzer target: a file opened as an OpenDocument spreadsheet (ods): content.xml walked for
// the sheet names, then for each sheet in turn and once more from its start, and every cell
// turned into its text.
#include "workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tallyrook::fuzz::read_every_sheet(&tallyrook::open_ods_workbook, data, size);
    return 0;
}
