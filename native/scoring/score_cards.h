#pragma once

// Score cards: one row of match_results per player (or pair), match day and event, with its
// gate rows in gate_scores. The commands store what they are sent; totals are computed when a
// card is read (match_results.h) and, for its own answer, by save_match_result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/outcome.h"
#include "model/records.h"
#include "store/connection.h"

namespace tallyrook {

// The one WHERE clause that finds and removes a card, over ?1 tournament id, ?2 match date,
// ?3 event, ?4 athlete id and ?5 team id (NULL when there is none). Without a team id only the
// athlete's own card (team_id NULL) matches; with one, the pair's card is found by the team id
// alone, whichever member is sent. Every comparison is exact: "" is a team id like any other.
extern const char* const kMatchResultIdentity;

// Which card a write addresses.
struct CardIdentity {
    std::string tournament_id;
    std::string match_date;
    std::string event;  // "" for individual play
    std::string athlete_id;
    std::optional<std::string> team_id;  // the pair; none for every other card
};

// Adds a gate's strokes to a card total. Totals far beyond any game wrap around rather than
// overflow: the page guards the values, the native side stores whatever integers it is sent.
inline void add_strokes(std::int64_t& total, std::int64_t strokes) {
    total = static_cast<std::int64_t>(static_cast<std::uint64_t>(total) + static_cast<std::uint64_t>(strokes));
}

// The id of the first card of the identity, or none.
Outcome<std::optional<std::string>> find_match_result_id(Connection& db, const CardIdentity& card);
// A new card of the identity; answers its id.
Outcome<std::string> insert_match_result(Connection& db, const CardIdentity& card);
// Every card of the identity goes, with its gate rows (by the schema's cascade).
Outcome<void> remove_match_result(Connection& db, const CardIdentity& card);

// One gate of a card: the card is made on the first write for its identity, the gate row is
// updated when it exists and inserted when not. Each statement commits on its own.
Outcome<void> set_gate_score(Host& host, std::string tournament_id, std::string athlete_id, std::string match_date,
                             std::optional<std::string> event, std::optional<std::string> team_id, std::string course,
                             std::int64_t gate_number, std::int64_t strokes);
// Removes one gate row; the card stays, also without gates. No card: nothing happens.
Outcome<void> delete_gate_score(Host& host, std::string tournament_id, std::string athlete_id, std::string match_date,
                                std::optional<std::string> event, std::optional<std::string> team_id,
                                std::string course, std::int64_t gate_number);
// Replaces the card of the identity as a whole, in one transaction: a failure (an athlete id
// that names no athlete, say) leaves the earlier card and its gates as they were. Answers the
// card as sent, with course A counting exactly "A" and course B every other course text.
Outcome<MatchResult> save_match_result(Host& host, std::string tournament_id, std::string athlete_id,
                                       std::string match_date, std::optional<std::string> event,
                                       std::optional<std::string> team_id, std::vector<GateScoreInput> gates);
// Removes the card of the identity; a missing card is success.
Outcome<void> delete_match_result(Host& host, std::string tournament_id, std::string athlete_id, std::string match_date,
                                  std::optional<std::string> event, std::optional<std::string> team_id);

}  // namespace tallyrook
