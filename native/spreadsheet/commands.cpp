/*
 * Ties both exports and the sheet reader to their command names and argument keys.
 */
#include "spreadsheet/commands.h"

#include "spreadsheet/csv_export.h"
#include "spreadsheet/workbook_sheets.h"
#include "spreadsheet/xlsx_export.h"

namespace tallyrook {

std::vector<Command> spreadsheet_commands() {
    return {
        on_own_thread(command<&export_xlsx>("export_xlsx", {"path", "sheets"})),
        on_own_thread(command<&export_csv>("export_csv", {"path", "content"})),
        reads_only(on_own_thread(command<&read_xlsx_sheets>("read_xlsx_sheets", {"path"}))),
    };
}

}  // namespace tallyrook
