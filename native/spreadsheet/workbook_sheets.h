#pragma once

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

// One cell as text: an integer in decimal; a whole real as a 64-bit integer (saturating);
// another real in its shortest positional form, never with an exponent; a text without the
// Unicode white space at its ends; anything else (boolean, date or time, error, empty) as
// the empty text.
std::string cell_to_text(const Cell& cell);

// Every sheet of the workbook as rows of texts positioned from A1: an empty row for each row
// above the used range, then each row of the range led by an empty text for each column left
// of it.
Outcome<std::vector<SheetRows>> read_workbook_sheets(const std::string& path);

Outcome<std::vector<SheetRows>> read_xlsx_sheets(Host& host, std::string path);

}  // namespace tallyrook
