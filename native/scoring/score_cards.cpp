/*
 * Finds, writes and removes score cards and their gate rows. Each command first packs its
 * arguments into a CardIdentity, which one shared SQL condition turns into the card it means.
 * Single gate changes look the card up and then work by its id, while saving a whole card removes
 * the old one and inserts a new one in a transaction. All database work runs inside
 * with_tournament.
 */
#include "scoring/score_cards.h"

#include "model/uuid.h"
#include "store/connection_cache.h"

namespace tallyrook {

// Without a team the athlete decides, and only cards with no team match. With a team the athlete
// is ignored: a stroke sent for team P by X and then by Y on the same date and event reaches one
// card. The numbers ?1 to ?5 are tournament, date, event, athlete and team, so each statement
// using this text must bind in that order.
const char* const kMatchResultIdentity =
    "tournament_id = ?1 AND match_date = ?2 AND event = ?3 AND ((?5 IS NULL AND athlete_id = ?4 AND team_id IS NULL) "
    "OR (?5 IS NOT NULL AND team_id = ?5))";

namespace {

// The text is joined once, on first use, and lives until the program ends, so the returned
// reference stays valid.
const std::string& find_card_sql() {
    static const std::string sql = std::string("SELECT id FROM match_results WHERE ") + kMatchResultIdentity;
    return sql;
}

const std::string& remove_card_sql() {
    static const std::string sql = std::string("DELETE FROM match_results WHERE ") + kMatchResultIdentity;
    return sql;
}

// The placeholder order here differs from kMatchResultIdentity: athlete and date come before
// tournament and event.
constexpr const char* kInsertCard =
    "INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, team_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";

// The flag is worked out again from the new strokes, so changing a gate from 1 to 3 also clears
// gate_in_one.
constexpr const char* kUpdateGate =
    "UPDATE gate_scores SET strokes = ?4, gate_in_one = (?4 = 1) "
    "WHERE match_result_id = ?1 AND course = ?2 AND gate_number = ?3";

constexpr const char* kInsertGate =
    "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, gate_in_one) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?5 = 1)";

constexpr const char* kDeleteGate =
    "DELETE FROM gate_scores WHERE match_result_id = ?1 AND course = ?2 AND gate_number = ?3";

// A missing event becomes the empty text, because "event = NULL" matches no row in SQL and the
// card would not be found again. The team stays optional, since its absence selects the other
// branch of the condition. The fields are filled in CardIdentity's order, not in parameter order.
CardIdentity identity_of(std::string tournament_id, std::string athlete_id, std::string match_date,
                         std::optional<std::string> event, std::optional<std::string> team_id) {
    return CardIdentity{std::move(tournament_id), std::move(match_date), event ? std::move(*event) : std::string(),
                        std::move(athlete_id), std::move(team_id)};
}

// Runs body(db, id of the identity's card or none) under the connection lock.
template <class F>
Outcome<void> with_card(Host& host, const CardIdentity& card, F&& body) {
    // Lookup and body share one with_tournament call, so no other command can take the lock
    // between them and make the found id stale. If the lookup fails, body is not run.
    return with_tournament(host, card.tournament_id, [&](Connection& db) -> Outcome<void> {
        auto found = find_match_result_id(db, card);
        if (!found) return found.failure();
        return body(db, std::move(found).value());
    });
}

}  // namespace

Outcome<std::optional<std::string>> find_match_result_id(Connection& db, const CardIdentity& card) {
    auto st = db.cached(find_card_sql());
    if (!st) return st.failure();
    if (auto b = st->bind(card.tournament_id, card.match_date, card.event, card.athlete_id, card.team_id); !b)
        return b.failure();
    auto row = st->step();
    if (!row) return row.failure();
    // No matching card is a success with an empty optional, which callers must tell apart from a
    // failed query.
    if (!*row) return std::optional<std::string>{};
    auto id = st->text(0);
    if (!id) return id.failure();
    return std::optional<std::string>(std::move(id).value());
}

// Does not look for an existing card: the caller must have found none or removed it first, as
// set_gate_score and save_match_result do.
Outcome<std::string> insert_match_result(Connection& db, const CardIdentity& card) {
    std::string id = new_uuid();
    if (auto r =
            db.execute(kInsertCard, id, card.athlete_id, card.match_date, card.tournament_id, card.event, card.team_id);
        !r)
        return r.failure();
    return id;
}

// Removing nothing is a success, so a first save can call this too. Gate rows are not named here;
// they go with their card through the database schema.
Outcome<void> remove_match_result(Connection& db, const CardIdentity& card) {
    return db.execute(remove_card_sql(), card.tournament_id, card.match_date, card.event, card.athlete_id,
                      card.team_id);
}

Outcome<void> set_gate_score(Host& host, std::string tournament_id, std::string athlete_id, std::string match_date,
                             std::optional<std::string> event, std::optional<std::string> team_id, std::string course,
                             std::int64_t gate_number, std::int64_t strokes) {
    auto card = identity_of(std::move(tournament_id), std::move(athlete_id), std::move(match_date), std::move(event),
                            std::move(team_id));
    return with_card(host, card, [&](Connection& db, std::optional<std::string> found) -> Outcome<void> {
        std::string card_id;
        // The first stroke for an identity creates its card. A card found by its team keeps the
        // athlete it was made with.
        if (found) {
            card_id = std::move(*found);
        } else {
            auto made = insert_match_result(db, card);
            if (!made) return made.failure();
            card_id = std::move(made).value();
        }
        if (auto r = db.execute(kUpdateGate, card_id, course, gate_number, strokes); !r) return r;
        // A matched gate counts as changed even if the strokes are the same, so the INSERT below
        // runs only for a gate not yet on the card.
        if (db.changes() > 0) return {};
        return db.execute(kInsertGate, new_uuid(), card_id, gate_number, course, strokes);
    });
}

Outcome<void> delete_gate_score(Host& host, std::string tournament_id, std::string athlete_id, std::string match_date,
                                std::optional<std::string> event, std::optional<std::string> team_id,
                                std::string course, std::int64_t gate_number) {
    auto card = identity_of(std::move(tournament_id), std::move(athlete_id), std::move(match_date), std::move(event),
                            std::move(team_id));
    return with_card(host, card, [&](Connection& db, std::optional<std::string> found) -> Outcome<void> {
        // Without a card there is no gate to remove, and that is a success. A card that loses its
        // last gate stays and is still listed, with no gates.
        if (!found) return {};
        return db.execute(kDeleteGate, *found, course, gate_number);
    });
}

Outcome<MatchResult> save_match_result(Host& host, std::string tournament_id, std::string athlete_id,
                                       std::string match_date, std::optional<std::string> event,
                                       std::optional<std::string> team_id, std::vector<GateScoreInput> gates) {
    auto card = identity_of(std::move(tournament_id), std::move(athlete_id), std::move(match_date), std::move(event),
                            std::move(team_id));
    return with_tournament(host, card.tournament_id, [&](Connection& db) -> Outcome<MatchResult> {
        // Remove and insert together or not at all: a replacement that fails keeps the old card.
        Transaction tx(db);
        if (!tx.begun()) return tx.begun().failure();
        if (auto r = remove_match_result(db, card); !r) return r.failure();
        // A replaced card gets a new id, so an id kept from before the save no longer names it.
        auto id = insert_match_result(db, card);
        if (!id) return id.failure();

        MatchResult saved;
        saved.id = std::move(id).value();
        saved.tournament_id = card.tournament_id;
        saved.athlete_id = card.athlete_id;
        saved.match_date = card.match_date;
        // Taken from the identity, so a call without an event is answered with the empty text,
        // just as it is stored.
        saved.event = card.event;
        saved.team_id = card.team_id;
        saved.gates.reserve(gates.size());
        // Gates are stored and answered in the order sent; get_match_results sorts them by course
        // and number instead.
        for (auto& gate : gates) {
            bool in_one = gate.strokes == 1;
            if (auto r = db.execute("INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, "
                                    "gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                    new_uuid(), saved.id, gate.gate_number, gate.course, gate.strokes, in_one);
                !r)
                return r.failure();
            add_strokes(gate.course == "A" ? saved.course_a_total : saved.course_b_total, gate.strokes);
            // The course text is moved only here, after the insert and the total have read it.
            saved.gates.push_back(GateScore{gate.gate_number, std::move(gate.course), gate.strokes, in_one});
        }
        saved.total = saved.course_a_total;
        add_strokes(saved.total, saved.course_b_total);
        // The saved card is answered only once the commit has succeeded.
        if (auto r = tx.commit(); !r) return r.failure();
        return saved;
    });
}

// One DELETE is atomic in SQLite, so this needs neither a lookup nor a transaction of its own.
Outcome<void> delete_match_result(Host& host, std::string tournament_id, std::string athlete_id, std::string match_date,
                                  std::optional<std::string> event, std::optional<std::string> team_id) {
    auto card = identity_of(std::move(tournament_id), std::move(athlete_id), std::move(match_date), std::move(event),
                            std::move(team_id));
    return with_tournament(host, card.tournament_id,
                           [&](Connection& db) -> Outcome<void> { return remove_match_result(db, card); });
}

}  // namespace tallyrook
