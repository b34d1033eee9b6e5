#include "scoring/match_results.h"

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

Outcome<MatchResult> map_match_result_row(const StatementRef& row, int first) {
    MatchResult card;
    RowReader read(row, first);
    read >> card.id >> card.athlete_id >> card.match_date >> card.event >> card.team_id;
    if (auto r = read.result(); !r) return r.failure();
    return card;
}

Outcome<GateScore> map_gate_score_row(const StatementRef& row, int first) {
    GateScore gate;
    RowReader read(row, first);
    read >> gate.gate_number >> gate.course >> gate.strokes >> gate.gate_in_one;
    if (auto r = read.result(); !r) return r.failure();
    return gate;
}

Outcome<std::vector<MatchResult>> get_match_results(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<std::vector<MatchResult>> {
        auto st = db.cached(kCardsWithGates);
        if (!st) return st.failure();
        if (auto b = st->bind(tournament_id); !b) return b.failure();
        std::vector<MatchResult> cards;
        std::int64_t card_rowid = 0;
        auto walked = st->each_row([&]() -> Outcome<void> {
            auto rowid = st->integer(kCardRowid);
            if (!rowid) return rowid.failure();
            if (cards.empty() || *rowid != card_rowid) {
                auto card = map_match_result_row(*st);
                if (!card) return card.failure();
                card->tournament_id = tournament_id;
                // Cards of a tournament mostly hold the same number of gates.
                if (!cards.empty()) card->gates.reserve(cards.back().gates.size());
                cards.push_back(std::move(card).value());
                card_rowid = *rowid;
            }
            auto has_gate = st->optional_integer(kGateColumns);  // gate_number is NOT NULL in every gate row
            if (!has_gate) return has_gate.failure();
            if (!*has_gate) return {};
            auto gate = map_gate_score_row(*st, kGateColumns);
            if (!gate) return gate.failure();
            MatchResult& card = cards.back();
            if (gate->course == "A") add_strokes(card.course_a_total, gate->strokes);
            if (gate->course == "B") add_strokes(card.course_b_total, gate->strokes);
            card.gates.push_back(std::move(gate).value());
            return {};
        });
        if (!walked) return walked.failure();
        for (auto& card : cards) {
            card.total = card.course_a_total;
            add_strokes(card.total, card.course_b_total);
        }
        return cards;
    });
}

}  // namespace tallyrook
