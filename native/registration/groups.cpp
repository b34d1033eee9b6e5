/*
 * Reads and replaces the play groups of a tournament. A save first checks the list in memory, then
 * deletes the groups of one match type and inserts the new ones inside a transaction, so group
 * numbers and member positions come purely from list order. A read runs one query for the groups
 * and then a member query per group, which rebuilds that order from the stored numbers.
 */
#include "registration/groups.h"

#include <optional>
#include <unordered_set>

#include "core/text.h"
#include "model/uuid.h"
#include "store/connection_cache.h"

namespace tallyrook {

namespace {

// The trimmed text, or none when nothing is left.
std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
    // Absent and blank text both become none, so the column holds NULL in either case and readers
    // need not tell them apart.
    if (!text) return std::nullopt;
    auto t = trim_whitespace(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// The tests that run before any database work, in their fixed order: every placement over
// the whole list first, then the fields group by group.
Outcome<void> check_groups(const std::vector<GroupInput>& groups) {
    // The set holds views into the ids of groups, so the list has to stay unchanged while the set
    // is in use. One set spans the whole list, which also catches an id repeated within a single
    // group.
    std::unordered_set<std::string_view> placed;
    for (const auto& g : groups)
        for (const auto& a : g.athlete_ids)
            if (!placed.insert(a).second) return fail(kAthleteInTwoGroupsText);
    for (const auto& g : groups) {
        // Within a group the order is course, gate, sex: course "AB" with gate -3 reports the
        // course.
        if (g.start_course != "A" && g.start_course != "B") return fail(bad_start_course_text(g.start_course));
        if (g.start_gate <= 0) return fail(bad_start_gate_text(g.start_gate));
        // No sex is accepted, but an empty string is a value and fails.
        if (g.sex && *g.sex != "male" && *g.sex != "female") return fail(bad_group_sex_text(*g.sex));
    }
    return {};
}

}  // namespace

Outcome<std::vector<PlayGroup>> get_groups(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<std::vector<PlayGroup>> {
        // PlayGroup carries no row id, so the ids are kept in a parallel list: ids[i] belongs to
        // groups[i], and both are appended together for each row.
        std::vector<std::string> ids;
        std::vector<PlayGroup> groups;
        {
            auto st = db.cached(
                "SELECT id, match_type, group_number, start_course, start_gate, sex, age_division, name FROM "
                "play_groups "
                "WHERE tournament_id = ?1 ORDER BY match_type, group_number");
            if (!st) return st.failure();
            if (auto b = st->bind(tournament_id); !b) return b.failure();
            auto walked = st->each_row([&]() -> Outcome<void> {
                auto id = st->text(0);
                if (!id) return id.failure();
                auto type = st->text(1);
                if (!type) return type.failure();
                auto number = st->integer(2);
                if (!number) return number.failure();
                auto course = st->text(3);
                if (!course) return course.failure();
                auto gate = st->integer(4);
                if (!gate) return gate.failure();
                auto sex = st->optional_text(5);
                if (!sex) return sex.failure();
                auto division = st->optional_text(6);
                if (!division) return division.failure();
                auto name = st->optional_text(7);
                if (!name) return name.failure();
                ids.push_back(std::move(*id));
                // Values are placed by position, so their order has to follow the fields of
                // PlayGroup. The last one is the empty member list, filled by the second query.
                groups.push_back(PlayGroup{std::move(*type),
                                           *number,
                                           std::move(*course),
                                           *gate,
                                           std::move(*sex),
                                           std::move(*division),
                                           std::move(*name),
                                           {}});
                return {};
            });
            if (!walked) return walked.failure();
        }
        // Prepared once and bound anew for each group.
        auto st = db.cached("SELECT athlete_id FROM play_group_members WHERE group_id = ?1 ORDER BY position");
        if (!st) return st.failure();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (auto b = st->bind(ids[i]); !b) return b.failure();
            auto walked = st->each_row([&]() -> Outcome<void> {
                auto athlete = st->text(0);
                if (!athlete) return athlete.failure();
                groups[i].athlete_ids.push_back(std::move(*athlete));
                return {};
            });
            if (!walked) return walked.failure();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // this has to come before the next turn of the loop.
            st->reset();
        }
        return groups;
    });
}

Outcome<void> save_groups(Host& host, std::string tournament_id, std::string match_type,
                          std::vector<GroupInput> groups) {
    // Runs ahead of with_tournament, so a bad list is reported even when the tournament id is bad
    // too.
    if (auto r = check_groups(groups); !r) return r;

    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        Transaction tx(db);
        if (!tx.begun()) return tx.begun();
        // Member rows are not deleted here by name; the save relies on them going with their
        // group. Groups of other match types are left alone.
        if (auto r = db.execute("DELETE FROM play_groups WHERE tournament_id = ?1 AND match_type = ?2", tournament_id,
                                match_type);
            !r)
            return r;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const GroupInput& g = groups[i];
            // Each save gives the groups fresh ids, so a group id does not outlive the next save
            // of its match type.
            std::string group_id = new_uuid();
            if (auto r =
                    db.execute("INSERT INTO play_groups (id, tournament_id, match_type, group_number, start_course, "
                               "start_gate, sex, "
                               "age_division, name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                               group_id, tournament_id, match_type, static_cast<std::int64_t>(i + 1), g.start_course,
                               g.start_gate, g.sex, trimmed_or_null(g.age_division), trimmed_or_null(g.name));
                !r)
                return r;
            // Positions start at 0 while group numbers start at 1: the first member of the first
            // group is stored with position 0 in group number 1.
            for (std::size_t j = 0; j < g.athlete_ids.size(); ++j)
                if (auto r = db.execute(
                        "INSERT INTO play_group_members (id, group_id, athlete_id, position) VALUES (?1, ?2, ?3, ?4)",
                        new_uuid(), group_id, g.athlete_ids[j], static_cast<std::int64_t>(j));
                    !r)
                    return r;
        }
        // Every earlier return leaves the transaction uncommitted, which brings the deleted groups
        // back.
        return tx.commit();
    });
}

}  // namespace tallyrook
