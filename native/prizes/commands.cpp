/*
 * Builds the table of prize commands. Each entry ties a handler function to a command name and to
 * the names of its arguments, and some entries are wrapped in markers such as reads_only or
 * on_own_thread.
 */
#include "prizes/commands.h"

#include "prizes/formula_file.h"
#include "prizes/formula_import.h"
#include "prizes/prize_configs.h"
#include "prizes/prize_lists.h"
#include "prizes/sponsors.h"

namespace tallyrook {

std::vector<Command> prizes_commands() {
    // The Host parameter is not listed among the arguments: delete_prize_formula takes a Host and
    // a name, and only name appears, while list_prize_formulas takes a Host alone and lists none.
    return {
        reads_only(command<&get_sponsors>("get_sponsors", {"tournamentId"})),
        command<&save_sponsors>("save_sponsors", {"tournamentId", "sponsors"}),
        reads_only(command<&list_prize_configs>("list_prize_configs", {"tournamentId", "primaryCategory"})),
        reads_only(command<&get_prize_config>("get_prize_config", {"tournamentId", "category"})),
        command<&save_prize_config>("save_prize_config", {"tournamentId", "category", "sponsorAmount", "feePerPerson",
                                                          "athleteCount", "buckets"}),
        reads_only(command<&get_prizes>("get_prizes", {"tournamentId"})),
        command<&save_prizes>("save_prizes", {"tournamentId", "category", "prizes"}),
        reads_only(command<&list_prize_formulas>("list_prize_formulas")),
        command<&delete_prize_formula>("delete_prize_formula", {"name"}),
        reads_then_changes(on_own_thread(command<&import_prize_formula>("import_prize_formula", {"path"}))),
        on_own_thread(command<&export_prize_formula_template>("export_prize_formula_template", {"path"})),
    };
}

}  // namespace tallyrook
