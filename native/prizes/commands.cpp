#include "prizes/commands.h"

#include "prizes/formula_file.h"
#include "prizes/formula_import.h"

namespace tallyrook {

std::vector<Command> prizes_commands() {
    return {
        command<&list_prize_formulas>("list_prize_formulas"),
        command<&delete_prize_formula>("delete_prize_formula", {"name"}),
        command<&import_prize_formula>("import_prize_formula", {"path"}),
        command<&export_prize_formula_template>("export_prize_formula_template", {"path"}),
    };
}

}  // namespace tallyrook
