/*
 * Builds the table that ties each scoring command's name to its handler function and to the names
 * of its arguments. The handlers are defined with the cards, dates and practice rounds they work
 * on; here they are only listed.
 */
#include "scoring/commands.h"

#include "scoring/match_dates.h"
#include "scoring/match_results.h"
#include "scoring/practice_rounds.h"
#include "scoring/score_cards.h"

namespace tallyrook {

// Argument names stand in the order of the handler's parameters after the Host, so a new parameter
// needs its name at the same place. Swapping two names of the same type, such as course and
// matchDate, would still compile. The entries wrapped in reads_only are the handlers that only run
// a SELECT.
std::vector<Command> scoring_commands() {
    return {
        command<&set_gate_score>("set_gate_score", {"tournamentId", "athleteId", "matchDate", "event", "teamId",
                                                    "course", "gateNumber", "strokes"}),
        command<&delete_gate_score>(
            "delete_gate_score", {"tournamentId", "athleteId", "matchDate", "event", "teamId", "course", "gateNumber"}),
        command<&save_match_result>("save_match_result",
                                    {"tournamentId", "athleteId", "matchDate", "event", "teamId", "gates"}),
        command<&delete_match_result>("delete_match_result",
                                      {"tournamentId", "athleteId", "matchDate", "event", "teamId"}),
        reads_only(command<&get_match_results>("get_match_results", {"tournamentId"})),
        reads_only(command<&list_match_dates>("list_match_dates", {"tournamentId"})),
        command<&create_match_date>("create_match_date", {"tournamentId", "matchDate"}),
        command<&delete_match_date>("delete_match_date", {"tournamentId", "matchDate"}),
        reads_only(command<&get_practice_rounds>("get_practice_rounds", {"tournamentId"})),
        command<&set_practice_score>("set_practice_score", {"tournamentId", "athleteId", "roundNumber", "score"}),
        command<&delete_practice_score>("delete_practice_score", {"tournamentId", "athleteId", "roundNumber"}),
    };
}

}  // namespace tallyrook
