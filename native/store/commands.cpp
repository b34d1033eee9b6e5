/*
 * Pairs store functions with a command name and, where they take any, their argument names, and
 * returns them as one list. Wrappers around an entry mark how it runs; an entry without a wrapper
 * is passed on as it is.
 */
#include "store/commands.h"

#include "store/tournament_files.h"
#include "store/tournament_paths.h"
#include "store/tournaments.h"

namespace tallyrook {

std::vector<Command> store_commands() {
    // The wrappers nest: restore_database goes through on_own_thread first, and reads_then_changes
    // then takes that result.
    return {
        reads_only(command<&initialize_database>("initialize_database")),
        reads_only(command<&list_tournaments>("list_tournaments")),
        command<&create_tournament>("create_tournament", {"name", "eventDate", "venue", "format"}),
        command<&update_tournament>("update_tournament", {"tournamentId", "name", "eventDate", "venue"}),
        command<&delete_tournament>("delete_tournament", {"id"}),
        command<&set_tournament_format>("set_tournament_format", {"tournamentId", "format"}),
        command<&set_start_course>("set_start_course", {"tournamentId", "sex", "course"}),
        on_own_thread(command<&backup_database>("backup_database", {"tournamentId", "destPath"})),
        reads_then_changes(on_own_thread(command<&restore_database>("restore_database", {"srcPath"}))),
    };
}

}  // namespace tallyrook
