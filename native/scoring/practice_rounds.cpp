/*
 * Stores, lists and removes practice scores, each call working on one tournament's database
 * through with_tournament. Writing tries an UPDATE first and inserts only if no row matched, so a
 * repeated save changes the stored row instead of adding another.
 */
#include "scoring/practice_rounds.h"

#include "model/uuid.h"
#include "store/connection_cache.h"

namespace tallyrook {

// The reads follow the column order of the SELECT in get_practice_rounds, so the two must change
// together. One check after the last read covers all four columns.
Outcome<PracticeRound> map_practice_round_row(const StatementRef& row) {
    PracticeRound round;
    RowReader read(row);
    read >> round.athlete_id >> round.tournament_id >> round.round_number >> round.score;
    if (auto r = read.result(); !r) return r.failure();
    return round;
}

// Only the game number orders the list; rows of different athletes in the same game come in no
// promised order.
Outcome<std::vector<PracticeRound>> get_practice_rounds(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) {
        return db.read_all<PracticeRound>(
            "SELECT athlete_id, tournament_id, round_number, score FROM practice_rounds WHERE tournament_id = ?1 "
            "ORDER BY round_number",
            map_practice_round_row, tournament_id);
    });
}

Outcome<void> set_practice_score(Host& host, std::string tournament_id, std::string athlete_id,
                                 std::int64_t round_number, std::int64_t score) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        if (auto r = db.execute("UPDATE practice_rounds SET score = ?4 "
                                "WHERE tournament_id = ?1 AND athlete_id = ?2 AND round_number = ?3",
                                tournament_id, athlete_id, round_number, score);
            !r)
            return r;
        // SQLite counts matched rows even when the new score equals the old one, so saving the
        // same score again ends here.
        if (db.changes() > 0) return {};
        return db.execute(
            "INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5)",
            new_uuid(), athlete_id, round_number, score, tournament_id);
    });
}

Outcome<void> delete_practice_score(Host& host, std::string tournament_id, std::string athlete_id,
                                    std::int64_t round_number) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        return db.execute(
            "DELETE FROM practice_rounds WHERE tournament_id = ?1 AND athlete_id = ?2 AND round_number = ?3",
            tournament_id, athlete_id, round_number);
    });
}

}  // namespace tallyrook
