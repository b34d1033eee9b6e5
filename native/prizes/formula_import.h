#pragma once

#include <string>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "prizes/texts.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

// A cell read as a number: a number cell, or a text such as "1,200", "35 %" or ".5". A text
// that ended with "%" is a percent number; its value is the number as written.
struct CellNumber {
    enum Kind { number, percent, empty, not_a_number } kind = empty;
    double value = 0;
};
CellNumber cell_to_number(const Cell& cell);

// Reads a prize formula from the first sheet of a workbook: the name beside "ชื่อสูตร" (or the
// file's name), the table under the header row whose first cell holds "ชื่อรางวัล", its columns
// found by their header words, and every named row below checked in turn; the first bad row
// ends the read. Reads only.
Outcome<PrizeFormula> read_prize_formula_xlsx(const std::string& path);

// Reads the formula and stores it in the formula file at the end of the list, in place of any
// stored formula of the same name. Answers the formula read.
Outcome<PrizeFormula> import_prize_formula(Host& host, std::string path);

Outcome<void> export_prize_formula_template(Host& host, std::string path);

}  // namespace tallyrook
