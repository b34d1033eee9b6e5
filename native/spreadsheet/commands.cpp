#include "spreadsheet/commands.h"

#include "spreadsheet/csv_export.h"
#include "spreadsheet/workbook_sheets.h"
#include "spreadsheet/xlsx_export.h"

namespace tallyrook {

std::vector<Command> spreadsheet_commands() {
    return {
        command<&export_xlsx>("export_xlsx", {"path", "sheets"}),
        command<&export_csv>("export_csv", {"path", "content"}),
        command<&read_xlsx_sheets>("read_xlsx_sheets", {"path"}),
    };
}

}  // namespace tallyrook
