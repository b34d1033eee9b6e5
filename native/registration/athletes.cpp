#include "registration/athletes.h"

#include "core/text.h"
#include "model/uuid.h"
#include "store/connection_cache.h"

namespace tallyrook {

namespace {

// Athletes of one tournament, newest first; athletes created in the same second come in
// reverse insertion order, so the latest registration is always on top.
const std::string& list_athletes_sql() {
    static const std::string sql = "SELECT " + athlete_columns("") +
                                   " FROM athletes WHERE tournament_id = ?1 ORDER BY created_at DESC, rowid DESC";
    return sql;
}

constexpr const char* kAthleteNames = "SELECT id, name FROM athletes WHERE tournament_id = ?1";

constexpr const char* kInsertAthlete =
    "INSERT INTO athletes (id, tournament_id, name, age, sex, address, province, phone, id_card, match_type, "
    "medical_condition, gender, team) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?5, '')";

// Both statements take the athlete's fields as ?1 to ?11 in the order of the record.
constexpr const char* kUpdateAthlete =
    "UPDATE athletes SET name = ?3, age = ?4, sex = ?5, gender = ?5, address = ?6, province = ?7, phone = ?8, "
    "id_card = ?9, match_type = ?10, medical_condition = ?11 WHERE id = ?1 AND tournament_id = ?2";

}  // namespace

std::string normalize_name(std::string_view name) { return collapse_whitespace(name); }

Outcome<std::string> check_athlete_name(Connection& conn, const std::string& tournament_id, std::string_view name,
                                        const std::optional<std::string>& skip_id) {
    std::string n = normalize_name(name);
    if (n.empty()) return fail(kEmptyAthleteNameText);
    auto st = conn.cached(kAthleteNames);
    if (!st) return st.failure();
    if (auto b = st->bind(tournament_id); !b) return b.failure();
    for (;;) {
        auto row = st->step();
        if (!row) return row.failure();
        if (!*row) break;
        auto id = st->text(0);
        if (!id) return id.failure();
        auto stored = st->text(1);
        if (!stored) return stored.failure();
        if (skip_id && *id == *skip_id) continue;
        if (normalize_name(*stored) == n) return fail(duplicate_name_text(n));
    }
    return n;
}

std::string athlete_columns(std::string_view prefix) {
    struct Column {
        std::string_view name;
        std::string_view fallback;  // what an empty (NULL) value reads as; none for nullable fields
    };
    static constexpr Column kColumns[] = {
        {"id", ""},
        {"tournament_id", ""},
        {"name", ""},
        {"age", "0"},
        {"sex", "''"},
        {"address", ""},
        {"province", "''"},
        {"phone", ""},
        {"id_card", ""},
        {"match_type", "''"},
        {"medical_condition", "''"},
    };
    std::string list;
    for (const auto& column : kColumns) {
        if (!list.empty()) list += ", ";
        std::string name = std::string(prefix) + std::string(column.name);
        list += column.fallback.empty() ? name : "COALESCE(" + name + ", " + std::string(column.fallback) + ")";
    }
    return list;
}

Outcome<void> read_athlete(const StatementRef& row, Athlete& a) {
    RowReader read(row);
    read >> a.id >> a.tournament_id >> a.name >> a.age >> a.sex >> a.address >> a.province >> a.phone >> a.id_card >>
        a.match_type >> a.medical_condition;
    return read.result();
}

// A display window reads the whole list every few seconds: it is written as it is read, with no
// record per athlete held on the way.
Outcome<JsonText> get_athletes(Host& host, std::string tournament_id) {
    return with_tournament(host, tournament_id, [&](Connection& db) {
        return db.write_all<Athlete>(list_athletes_sql(), read_athlete, tournament_id);
    });
}

namespace {

// Checks the athlete's name against the others of its tournament and writes the athlete:
// inserted when `is_new`, else the row with its id is updated. Answers the record as stored.
Outcome<Athlete> save_athlete(Host& host, Athlete a, bool is_new) {
    return with_tournament(host, a.tournament_id, [&](Connection& db) -> Outcome<Athlete> {
        // The name is checked before the row is looked for: a clash is reported even for an
        // unknown id.
        auto n = check_athlete_name(db, a.tournament_id, a.name, is_new ? std::nullopt : std::optional(a.id));
        if (!n) return n.failure();
        a.name = std::move(*n);
        if (auto r = db.execute(is_new ? kInsertAthlete : kUpdateAthlete, a.id, a.tournament_id, a.name, a.age, a.sex,
                                a.address, a.province, a.phone, a.id_card, a.match_type, a.medical_condition);
            !r)
            return r.failure();
        if (!is_new && db.changes() == 0) return fail(kAthleteNotFoundText);
        return a;
    });
}

}  // namespace

Outcome<Athlete> add_athlete(Host& host, std::string tournament_id, std::string name, std::int64_t age, std::string sex,
                             std::optional<std::string> address, std::string province, std::optional<std::string> phone,
                             std::optional<std::string> id_card, std::string match_type,
                             std::string medical_condition) {
    return save_athlete(host,
                        Athlete{new_uuid(), std::move(tournament_id), std::move(name), age, std::move(sex),
                                std::move(address), std::move(province), std::move(phone), std::move(id_card),
                                std::move(match_type), std::move(medical_condition)},
                        true);
}

Outcome<Athlete> update_athlete(Host& host, std::string tournament_id, std::string id, std::string name,
                                std::int64_t age, std::string sex, std::optional<std::string> address,
                                std::string province, std::optional<std::string> phone,
                                std::optional<std::string> id_card, std::string match_type,
                                std::string medical_condition) {
    return save_athlete(host,
                        Athlete{std::move(id), std::move(tournament_id), std::move(name), age, std::move(sex),
                                std::move(address), std::move(province), std::move(phone), std::move(id_card),
                                std::move(match_type), std::move(medical_condition)},
                        false);
}

Outcome<void> delete_athlete(Host& host, std::string tournament_id, std::string id) {
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        // The tournament id only chooses the file; the foreign keys take the athlete's cards
        // (with their gates), practice rounds and memberships in the same statement.
        return db.execute("DELETE FROM athletes WHERE id = ?1", id);
    });
}

}  // namespace tallyrook
