#pragma once

#include <string>

#include "core/outcome.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// Writes the prize-formula template workbook to `path`: the sheet "สูตรรางวัล" with the example
// formula "Top 4 + น้ำใจนักกีฬา" laid out as the formula import reads it, and the sheet "วิธีกรอก"
// with the filling instructions. The file is written under a temporary name and renamed over
// `path` when complete. A failure to save is framed by template_save_failed_text; a failure while
// laying out the sheets is the writer's own message.
Outcome<void> write_prize_formula_template(const std::string& path);

}  // namespace tallyrook
