/*
 * Builds the table that ties each registration command name to the function that handles it and to
 * the names of the arguments it takes. Athletes, teams and groups share one list, and the commands
 * that fetch data are wrapped in reads_only, while those that save, import or delete are not.
 */
#include "registration/commands.h"

#include "registration/athlete_import.h"
#include "registration/athletes.h"
#include "registration/groups.h"
#include "registration/teams.h"

namespace tallyrook {

std::vector<Command> registration_commands() {
    // Argument names stand in the order of the handler's parameters after Host: save_groups takes
    // tournament_id, match_type, groups.
    return {
        reads_only(command<&get_athletes>("get_athletes", {"tournamentId"})),
        command<&add_athlete>("add_athlete", {"tournamentId", "name", "age", "sex", "address", "province", "phone",
                                              "idCard", "matchType", "medicalCondition"}),
        command<&update_athlete>("update_athlete", {"tournamentId", "id", "name", "age", "sex", "address", "province",
                                                    "phone", "idCard", "matchType", "medicalCondition"}),
        command<&delete_athlete>("delete_athlete", {"tournamentId", "id"}),
        command<&import_athletes>("import_athletes", {"tournamentId", "athletes"}),
        reads_only(command<&get_teams>("get_teams", {"tournamentId"})),
        command<&save_team>("save_team", {"tournamentId", "id", "name", "matchType", "athleteIds"}),
        command<&delete_team>("delete_team", {"tournamentId", "id"}),
        reads_only(command<&get_groups>("get_groups", {"tournamentId"})),
        command<&save_groups>("save_groups", {"tournamentId", "matchType", "groups"}),
    };
}

}  // namespace tallyrook
