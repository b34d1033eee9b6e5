/*
 * Stores a tournament's sponsor list as a whole and reads it back in position order. A save trims
 * and checks the rows in memory, replaces the list in one transaction and then answers with a
 * fresh read. Reading is split in two so that a save can query on the connection it already holds.
 */
#include "prizes/sponsors.h"

#include "core/text.h"
#include "model/uuid.h"
#include "store/connection_cache.h"
#include "store/row_list.h"

namespace tallyrook {

Outcome<std::vector<Sponsor>> list_sponsors(Connection& db, const std::string& tournament_id) {
    return read_rows<Sponsor>(
        db, "SELECT id, name, amount FROM sponsors WHERE tournament_id = ?1 ORDER BY position",
        [](RowReader& row, Sponsor& s) { row >> s.id >> s.name >> s.amount; }, tournament_id);
}

Outcome<std::vector<Sponsor>> get_sponsors(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) { return list_sponsors(db, tournament_id); });
}

Outcome<std::vector<Sponsor>> save_sponsors(Host& host, std::string tournament_id, std::vector<SponsorInput> sponsors) {
    // Every row is checked before anything is locked or written; the name first.
    for (auto& s : sponsors) {
        // Trimmed in place, so the later insert and the amount message both use the cleaned name.
        s.name = std::string(trim_whitespace(s.name));
        if (s.name.empty()) return fail(kSponsorNameMissingText);
        if (s.amount < 0) return fail(negative_sponsor_amount_text(s.name));
    }

    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<std::vector<Sponsor>> {
        Transaction tx(db);
        if (!tx.begun()) return tx.begun().failure();
        if (auto r = db.execute("DELETE FROM sponsors WHERE tournament_id = ?1", tournament_id); !r) return r.failure();
        // The index is stored as the position, which is what the read sorts by. With no sponsors
        // sent, only the delete takes effect.
        for (std::size_t i = 0; i < sponsors.size(); ++i) {
            if (auto r = db.execute(
                    "INSERT INTO sponsors (id, tournament_id, name, amount, position) VALUES (?1, ?2, ?3, ?4, ?5)",
                    new_uuid(), tournament_id, sponsors[i].name, sponsors[i].amount, static_cast<std::int64_t>(i));
                !r)
                return r.failure();
        }
        if (auto r = tx.commit(); !r) return r.failure();
        // This read runs after the commit, so if it fails the caller gets a failure although the
        // new list is already stored.
        return list_sponsors(db, tournament_id);
    });
}

}  // namespace tallyrook
