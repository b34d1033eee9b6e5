#pragma once

#include <string>

#include "core/outcome.h"
#include "model/own_files.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// Writes the prize-formula template workbook over the chosen file: the sheet "สูตรรางวัล" with
// the example formula "Top 4 + น้ำใจนักกีฬา" laid out as the formula import reads it, and the
// sheet "วิธีกรอก" with the filling instructions. The file takes the target's place only when
// complete. A failure to save is framed by template_save_failed_text; a failure while laying out
// the sheets is the writer's own message.
Outcome<void> write_prize_formula_template(const WriteTarget& target);

}  // namespace tallyrook
