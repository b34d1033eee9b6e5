#pragma once

#include <xlsxwriter.h>

#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/arguments.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// The workbook writer's own message for one of its results, unchanged.
std::string xlsx_error_text(lxw_error error);

// The characters of a number's plain decimal text: the shortest text that reads back as the
// same real, positional, without exponent or thousands separators.
std::size_t number_display_width(double value);

// Writes one worksheet per table into a new workbook at `path`: title lines, an empty row, a
// styled header row frozen in view, bordered data cells with numbers as numbers, and column
// widths fitted to the content. The workbook is laid out in memory first; the file is written
// under a temporary name in the same folder and renamed over `path` only when complete, so a
// failure at any step leaves an earlier file at `path` as it was.
Outcome<void> export_xlsx(Host& host, std::string path, std::vector<ExportSheet> sheets);

}  // namespace tallyrook
