#include "scoring/match_dates.h"

#include "model/uuid.h"
#include "store/connection_cache.h"

namespace tallyrook {

Outcome<std::string> map_match_date_row(const StatementRef& row) { return row.text(0); }

Outcome<std::vector<std::string>> list_match_dates(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) {
        return db.read_all<std::string>(
            "SELECT match_date FROM match_dates WHERE tournament_id = ?1 ORDER BY match_date", map_match_date_row,
            tournament_id);
    });
}

Outcome<void> create_match_date(Host& host, std::string tournament_id, std::string match_date) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        // The foreign key to the tournament row still fails: OR IGNORE covers only the UNIQUE date.
        return db.execute("INSERT OR IGNORE INTO match_dates (id, tournament_id, match_date) VALUES (?1, ?2, ?3)",
                          new_uuid(), tournament_id, match_date);
    });
}

Outcome<void> delete_match_date(Host& host, std::string tournament_id, std::string match_date) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        // A day is never listed without its cards, nor its cards gone while it stays listed.
        Transaction tx(db);
        if (!tx.begun()) return tx.begun();
        if (auto r = db.execute("DELETE FROM match_results WHERE tournament_id = ?1 AND match_date = ?2", tournament_id,
                                match_date);
            !r)
            return r;
        if (auto r = db.execute("DELETE FROM match_dates WHERE tournament_id = ?1 AND match_date = ?2", tournament_id,
                                match_date);
            !r)
            return r;
        return tx.commit();
    });
}

}  // namespace tallyrook
