/*
 * Lists, saves and deletes teams, and keeps each member's own list of match types in step when a
 * team is saved. A save validates its arguments in memory, then checks the members, upserts the
 * team, rewrites its memberships and reads the team back through the same listing that get_teams
 * uses, committing just when that finds it. Member order is not stored in a column: it follows
 * from the rowids of the membership rows, so these are deleted and inserted afresh in the order
 * sent.
 */
#include "registration/teams.h"

#include <unordered_set>

#include "core/text.h"
#include "model/uuid.h"
#include "registration/athletes.h"
#include "store/connection_cache.h"

namespace tallyrook {

namespace {

// Teams created in the same second come in reverse insertion order, like athletes.
constexpr const char* kListTeams =
    "SELECT id, tournament_id, name, match_type FROM teams WHERE tournament_id = ?1 "
    "ORDER BY created_at DESC, rowid DESC";

// Built on the first call and kept, since the column list comes from athlete_columns at run time.
// The "a." prefix keeps the athlete's columns apart from those of team_members, and read_athlete
// reads the resulting row.
const std::string& member_query() {
    static const std::string sql = "SELECT " + athlete_columns("a.") +
                                   " FROM athletes a JOIN team_members m ON m.athlete_id = a.id WHERE m.team_id = ?1 "
                                   "ORDER BY m.rowid";
    return sql;
}

}  // namespace

Outcome<std::vector<Team>> list_teams_with_members(Connection& conn, const std::string& tournament_id) {
    std::vector<Team> teams;
    {
        auto st = conn.cached(kListTeams);
        if (!st) return st.failure();
        if (auto b = st->bind(tournament_id); !b) return b.failure();
        auto walked = st->each_row([&]() -> Outcome<void> {
            Team t;
            RowReader read(*st);
            // Reads columns in the order kListTeams selects them; a change to one needs the same
            // change in the other.
            read >> t.id >> t.tournament_id >> t.name >> t.match_type;
            if (auto r = read.result(); !r) return r;
            teams.push_back(std::move(t));
            return {};
        });
        if (!walked) return walked.failure();
    }
    auto st = conn.cached(member_query());
    if (!st) return st.failure();
    for (auto& team : teams) {
        if (auto b = st->bind(team.id); !b) return b.failure();
        auto walked = st->each_row([&]() -> Outcome<void> {
            Athlete member;
            if (auto r = read_athlete(*st, member); !r) return r;
            team.members.push_back(std::move(member));
            return {};
        });
        if (!walked) return walked.failure();
        // The statement is shared by all teams, and SQLite takes no new binding until it is reset.
        st->reset();
    }
    return teams;
}

Outcome<void> add_athlete_match_type(Connection& conn, const std::string& athlete_id, const std::string& match_type) {
    std::string stored;
    {
        // A NULL list is read as empty text, so the new type becomes the sole entry.
        auto st = conn.cached("SELECT COALESCE(match_type, '') FROM athletes WHERE id = ?1");
        if (!st) return st.failure();
        if (auto b = st->bind(athlete_id); !b) return b.failure();
        if (auto row = st->first_row(); !row) return row.failure();
        auto text = st->text(0);
        if (!text) return text.failure();
        stored = std::move(*text);
    }
    std::string joined;
    std::string_view rest = stored;
    // Walks the comma-separated list, trimming entries and dropping blank ones, and rebuilds it
    // joined by ", ". For example "a ,,b" with type "c" is written as "a, b, c".
    for (;;) {
        auto comma = rest.find(',');
        std::string_view piece = trim_whitespace(rest.substr(0, comma));
        if (!piece.empty()) {
            // Already listed: the stored text stays as it is, even when not in written form.
            if (piece == match_type) return {};
            if (!joined.empty()) joined += ", ";
            joined += piece;
        }
        // Has to leave before the next line: npos + 1 wraps to 0, so nothing would be removed and
        // the loop would not end.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (!joined.empty()) joined += ", ";
    joined += match_type;
    return conn.execute("UPDATE athletes SET match_type = ?2 WHERE id = ?1", athlete_id, joined);
}

Outcome<std::vector<Team>> get_teams(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<std::vector<Team>> {
        return list_teams_with_members(db, tournament_id);
    });
}

Outcome<Team> save_team(Host& host, std::string tournament_id, std::optional<std::string> id, std::string name,
                        std::string match_type, std::vector<std::string> athlete_ids) {
    std::string trimmed(trim_whitespace(name));
    if (trimmed.empty()) return fail(kEmptyTeamNameText);
    if (athlete_ids.empty()) return fail(kNoMembersText);
    {
        // Ids are compared exactly, without trimming or case folding. The views point into
        // athlete_ids, which stays unchanged meanwhile.
        std::unordered_set<std::string_view> seen;
        for (const auto& a : athlete_ids)
            if (!seen.insert(a).second) return fail(kRepeatedMemberText);
    }

    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<Team> {
        // One transaction from the member check to the read-back: a failure anywhere leaves the
        // team, its members and the athletes' match types as they were.
        Transaction tx(db);
        if (!tx.begun()) return tx.begun().failure();
        for (const auto& a : athlete_ids) {
            // The tournament is part of the test because one database can hold athletes of
            // several: an id that exists elsewhere counts 0 here.
            auto st = db.cached("SELECT COUNT(*) FROM athletes WHERE id = ?1 AND tournament_id = ?2");
            if (!st) return st.failure();
            if (auto b = st->bind(a, tournament_id); !b) return b.failure();
            if (auto row = st->first_row(); !row) return row.failure();
            auto count = st->integer(0);
            if (!count) return count.failure();
            if (*count == 0) return fail(kMemberNotInTournamentText);
        }

        // A given id is used as it is, even when no team has it yet; the insert then creates the
        // team under that id.
        std::string team_id = id ? *id : new_uuid();
        // On conflict the row is updated in place, so created_at and rowid stay and a saved team
        // keeps its place in the list. The tournament is not updated either, which the read-back
        // below depends on.
        if (auto r = db.execute("INSERT INTO teams (id, tournament_id, name, match_type) VALUES (?1, ?2, ?3, ?4) "
                                "ON CONFLICT(id) DO UPDATE SET name = ?3, match_type = ?4",
                                team_id, tournament_id, trimmed, match_type);
            !r)
            return r.failure();
        // Old rows go first so that the new ones get rising rowids in the order sent, which is
        // what member_query sorts by.
        if (auto r = db.execute("DELETE FROM team_members WHERE team_id = ?1", team_id); !r) return r.failure();
        for (const auto& a : athlete_ids) {
            if (auto r = db.execute("INSERT INTO team_members (id, team_id, athlete_id) VALUES (?1, ?2, ?3)",
                                    new_uuid(), team_id, a);
                !r)
                return r.failure();
            // Types are added but not taken away: an athlete who leaves the team keeps the type.
            if (auto r = add_athlete_match_type(db, a, match_type); !r) return r.failure();
        }

        // The listing is limited to this tournament. If the id belonged to a team of another one,
        // the upsert changed that row, the loop does not find it, and the return without a commit
        // undoes the change.
        auto teams = list_teams_with_members(db, tournament_id);
        if (!teams) return teams.failure();
        for (auto& t : *teams) {
            if (t.id != team_id) continue;
            if (auto r = tx.commit(); !r) return r.failure();
            return std::move(t);
        }
        return fail(kTeamNotSavedText);
    });
}

Outcome<void> delete_team(Host& host, std::string tournament_id, std::string id) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        // Both deletes or neither: a pair is never gone while its shared cards stay.
        Transaction tx(db);
        if (!tx.begun()) return tx.begun().failure();
        // An id that matches no team of this tournament deletes nothing and still succeeds.
        if (auto r = db.execute("DELETE FROM teams WHERE id = ?1 AND tournament_id = ?2", id, tournament_id); !r)
            return r;
        // Score cards are removed by team_id, so cards a member played alone stay.
        if (auto r =
                db.execute("DELETE FROM match_results WHERE team_id = ?1 AND tournament_id = ?2", id, tournament_id);
            !r)
            return r;
        return tx.commit();
    });
}

}  // namespace tallyrook
