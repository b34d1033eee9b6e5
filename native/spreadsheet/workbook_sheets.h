#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "shell/app.h"
#include "shell/outcome.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

// The failure of a workbook that cannot be opened, around the reader's message.
std::string workbook_open_failure_text(const std::string& reader_message);
// The failure of one sheet that cannot be read, naming it.
std::string sheet_read_failure_text(const std::string& sheet, const std::string& reader_message);

// One cell as text: an integer in decimal; a whole real as a 64-bit integer (saturating);
// another real in its shortest positional form, never with an exponent; a text without the
// Unicode white space at its ends; anything else (boolean, date or time, error, empty) as
// the empty text.
std::string cell_to_text(const Cell& cell);

// Every sheet of the workbook as rows of texts positioned from A1: an empty row for each row
// above the used range, then each row of the range led by an empty text for each column left
// of it.
Outcome<std::vector<SheetRows>> read_workbook_sheets(const std::string& path);

Outcome<std::vector<SheetRows>> read_xlsx_sheets(App& app, std::string path);

}  // namespace tallyrook
