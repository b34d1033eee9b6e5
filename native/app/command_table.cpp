/*
 * Calls the table function of each subsystem in turn and joins the results into one list, built
 * anew on every call.
 */
#include "app/command_table.h"

#include "model/commands.h"
#include "prizes/commands.h"
#include "registration/commands.h"
#include "scoring/commands.h"
#include "spreadsheet/commands.h"
#include "store/commands.h"
#include "update/commands.h"

namespace tallyrook {

std::vector<Command> all_commands() {
    std::vector<Command> table;
    // The braced list compiles only while all these functions share one signature.
    for (auto* part :
         {&model_commands, &store_commands, &registration_commands, &scoring_commands, &spreadsheet_commands,
          &prizes_commands, &update_commands}) {
        // Held in a local so that both iterators below come from one vector, whose elements can be
        // moved out.
        auto commands = part();
        table.insert(table.end(), std::make_move_iterator(commands.begin()), std::make_move_iterator(commands.end()));
    }
    return table;
}

}  // namespace tallyrook
