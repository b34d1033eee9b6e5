#include "scoring/match_results.h"

#include <optional>

#include "scoring/score_cards.h"
#include "store/connection_cache.h"

namespace tallyrook {

namespace {

// Cards with their gates in one pass, rows of one card together: a card without gates comes
// once with NULL gate columns. The card index (tournament, date, event) yields the cards in
// order and the gate index (card, course, gate number) the gates, so nothing is sorted.
constexpr const char* kCardsWithGates =
    "SELECT m.id, m.athlete_id, m.match_date, m.event, m.team_id, "
    "g.gate_number, g.course, g.strokes, g.gate_in_one, m.rowid "
    "FROM match_results m LEFT JOIN gate_scores g ON g.match_result_id = m.id "
    "WHERE m.tournament_id = ?1 "
    "ORDER BY m.match_date, m.event, m.rowid, g.course, g.gate_number";
constexpr int kGateColumns = 5;
constexpr int kCardRowid = 9;

}  // namespace

Outcome<void> map_match_result_row(const StatementRef& row, MatchResult& card, int first) {
    RowReader read(row, first);
    read >> card.id >> card.athlete_id >> card.match_date >> card.event >> card.team_id;
    return read.result();
}

Outcome<void> map_gate_score_row(const StatementRef& row, GateScore& gate, int first) {
    RowReader read(row, first);
    read >> gate.gate_number >> gate.course >> gate.strokes >> gate.gate_in_one;
    return read.result();
}

Outcome<JsonText> get_match_results(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<JsonText> {
        // One card at a time, written once its last gate row is read (its totals come before its
        // gates); the card's fields and gate list keep their memory from card to card, so a long
        // list is answered without a record per card or gate.
        MatchResult card;
        card.tournament_id = tournament_id;
        std::optional<std::int64_t> card_rowid;
        auto write_card = [&](JsonWriter& w) {
            card.total = card.course_a_total;
            add_strokes(card.total, card.course_b_total);
            write_json(w, card);
        };
        return db.write_rows(
            kCardsWithGates,
            [&](const StatementRef& row, JsonWriter& w) -> Outcome<void> {
                auto rowid = row.integer(kCardRowid);
                if (!rowid) return rowid.failure();
                if (card_rowid != *rowid) {
                    if (card_rowid) write_card(w);
                    if (auto r = map_match_result_row(row, card); !r) return r;
                    card.course_a_total = card.course_b_total = 0;
                    card.gates.clear();
                    card_rowid = *rowid;
                }
                auto has_gate = row.optional_integer(kGateColumns);  // gate_number is NOT NULL in every gate row
                if (!has_gate) return has_gate.failure();
                if (!*has_gate) return {};
                GateScore& gate = card.gates.emplace_back();
                if (auto r = map_gate_score_row(row, gate, kGateColumns); !r) return r;
                if (gate.course == "A") add_strokes(card.course_a_total, gate.strokes);
                if (gate.course == "B") add_strokes(card.course_b_total, gate.strokes);
                return {};
            },
            [&](JsonWriter& w) {
                if (card_rowid) write_card(w);
            },
            tournament_id);
    });
}

}  // namespace tallyrook
