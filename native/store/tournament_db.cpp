#include "store/tournament_db.h"

#include <algorithm>
#include <vector>

#include "model/file_io.h"
#include "model/uuid.h"
#include "store/database_files.h"

namespace tallyrook {

namespace fs = std::filesystem;

// Every table of a tournament file, in this order. Columns that migrations add to older
// files are added to new files by the same migrations right after this batch.
const char* const kCreateTablesSql = R"sql(
CREATE TABLE IF NOT EXISTS tournaments (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    event_date TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS athletes (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    gender TEXT NOT NULL,
    team TEXT NOT NULL,
    pair TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS practice_rounds (
    id TEXT PRIMARY KEY,
    athlete_id TEXT NOT NULL REFERENCES athletes(id) ON DELETE CASCADE,
    round_number INTEGER NOT NULL,
    score INTEGER NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS match_dates (
    id TEXT PRIMARY KEY,
    tournament_id TEXT NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
    match_date TEXT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(tournament_id, match_date)
);
CREATE TABLE IF NOT EXISTS match_results (
    id TEXT PRIMARY KEY,
    athlete_id TEXT NOT NULL REFERENCES athletes(id) ON DELETE CASCADE,
    match_date TEXT NOT NULL,
    course_a_total INTEGER,
    course_b_total INTEGER,
    total INTEGER,
    net_score INTEGER,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS gate_scores (
    id TEXT PRIMARY KEY,
    match_result_id TEXT NOT NULL REFERENCES match_results(id) ON DELETE CASCADE,
    gate_number INTEGER NOT NULL,
    course TEXT NOT NULL,
    strokes INTEGER NOT NULL,
    gate_in_one BOOLEAN DEFAULT 0
);
CREATE TABLE IF NOT EXISTS prize_config (
    id TEXT PRIMARY KEY,
    tournament_id TEXT,
    category TEXT NOT NULL,
    sponsor_amount INTEGER NOT NULL,
    fee_per_person INTEGER NOT NULL DEFAULT 0,
    registration_fee_total INTEGER NOT NULL DEFAULT 0,
    athlete_count INTEGER NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS teams (
    id TEXT PRIMARY KEY,
    tournament_id TEXT NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    match_type TEXT NOT NULL,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS team_members (
    id TEXT PRIMARY KEY,
    team_id TEXT NOT NULL REFERENCES teams(id) ON DELETE CASCADE,
    athlete_id TEXT NOT NULL REFERENCES athletes(id) ON DELETE CASCADE,
    UNIQUE(team_id, athlete_id)
);
CREATE TABLE IF NOT EXISTS play_groups (
    id TEXT PRIMARY KEY,
    tournament_id TEXT NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
    match_type TEXT NOT NULL,
    group_number INTEGER NOT NULL,
    start_course TEXT NOT NULL DEFAULT 'A',
    start_gate INTEGER NOT NULL DEFAULT 1,
    sex TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS play_group_members (
    id TEXT PRIMARY KEY,
    group_id TEXT NOT NULL REFERENCES play_groups(id) ON DELETE CASCADE,
    athlete_id TEXT NOT NULL REFERENCES athletes(id) ON DELETE CASCADE,
    position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sponsors (
    id TEXT PRIMARY KEY,
    tournament_id TEXT NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    amount INTEGER NOT NULL,
    position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS prizes (
    id TEXT PRIMARY KEY,
    tournament_id TEXT NOT NULL REFERENCES tournaments(id) ON DELETE CASCADE,
    category TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    amount INTEGER NOT NULL,
    source TEXT NOT NULL,
    rank_group TEXT,
    rank INTEGER,
    recipient TEXT
);
CREATE TABLE IF NOT EXISTS prize_buckets (
    id TEXT PRIMARY KEY,
    config_id TEXT NOT NULL REFERENCES prize_config(id) ON DELETE CASCADE,
    label TEXT NOT NULL,
    percentage REAL NOT NULL,
    editable BOOLEAN DEFAULT 1,
    removable BOOLEAN DEFAULT 1
);
)sql";

// Indexes on every foreign-key child column (cascading deletes then find their rows without
// a scan) and on the columns the commands filter and order by. Several of these columns are
// added to older files by the migrations, so the batch runs after them. Older program
// versions read files with these indexes unchanged.
const char* const kCreateIndexesSql = R"sql(
CREATE INDEX IF NOT EXISTS idx_athletes_tournament ON athletes(tournament_id, created_at);
CREATE INDEX IF NOT EXISTS idx_practice_rounds_athlete ON practice_rounds(athlete_id);
CREATE INDEX IF NOT EXISTS idx_practice_rounds_tournament ON practice_rounds(tournament_id, athlete_id, round_number);
CREATE INDEX IF NOT EXISTS idx_match_results_tournament_date ON match_results(tournament_id, match_date, event);
CREATE INDEX IF NOT EXISTS idx_match_results_athlete ON match_results(athlete_id);
CREATE INDEX IF NOT EXISTS idx_match_results_team ON match_results(team_id);
CREATE INDEX IF NOT EXISTS idx_gate_scores_card ON gate_scores(match_result_id, course, gate_number);
CREATE INDEX IF NOT EXISTS idx_prize_config_tournament ON prize_config(tournament_id, category);
CREATE INDEX IF NOT EXISTS idx_teams_tournament ON teams(tournament_id, created_at);
CREATE INDEX IF NOT EXISTS idx_team_members_athlete ON team_members(athlete_id);
CREATE INDEX IF NOT EXISTS idx_play_groups_tournament ON play_groups(tournament_id, match_type, group_number);
CREATE INDEX IF NOT EXISTS idx_play_group_members_group ON play_group_members(group_id, position);
CREATE INDEX IF NOT EXISTS idx_play_group_members_athlete ON play_group_members(athlete_id);
CREATE INDEX IF NOT EXISTS idx_sponsors_tournament ON sponsors(tournament_id, position);
CREATE INDEX IF NOT EXISTS idx_prizes_tournament ON prizes(tournament_id, category, position);
CREATE INDEX IF NOT EXISTS idx_prize_buckets_config ON prize_buckets(config_id);
)sql";

namespace {

struct ColumnStep {
    const char* name;
    const char* alter;  // the whole ALTER TABLE statement
};

// The names of a table's columns, in file order ("PRAGMA table_info"; the table name is one
// of the schema's fixed names).
Outcome<std::vector<std::string>> table_columns(Connection& conn, std::string_view table) {
    auto st = conn.prepare("PRAGMA table_info(" + std::string(table) + ")");
    if (!st) return st.failure();
    std::vector<std::string> names;
    auto walked = st->each_row([&]() -> Outcome<void> {
        // Column 1 of table_info is the column's name, compared byte for byte.
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st->get(), 1));
        names.emplace_back(name ? name : "", static_cast<std::size_t>(sqlite3_column_bytes(st->get(), 1)));
        return {};
    });
    if (!walked) return walked.failure();
    return names;
}

// Adds each column that is missing, in order. The table's columns are read once; the
// columns added here are the only change to them meanwhile.
Outcome<void> add_missing_columns(Connection& conn, std::string_view table, std::initializer_list<ColumnStep> steps) {
    auto columns = table_columns(conn, table);
    if (!columns) return columns.failure();
    for (const auto& step : steps) {
        if (std::find(columns->begin(), columns->end(), step.name) != columns->end()) continue;
        if (auto r = conn.execute_batch(step.alter); !r) return r;
        columns->push_back(step.name);
    }
    return {};
}

// Prepares and runs one statement that is not kept (a migration step runs once per open).
Outcome<void> run_statement(Connection& conn, std::string_view sql) {
    auto st = conn.prepare(sql);
    if (!st) return st.failure();
    return st->run();
}

Outcome<void> take_safety_copy(Connection& conn, const fs::path& path) {
    auto has_event = count_query(conn, "SELECT COUNT(*) FROM pragma_table_info('match_results') WHERE name = 'event'");
    if (!has_event) return has_event.failure();
    if (*has_event >= 1) return {};
    auto cards = count_query(conn, "SELECT COUNT(*) FROM match_results");
    if (!cards) return cards.failure();
    if (*cards <= 0) return {};
    fs::path copy = safety_copy_path(path);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(copy, ec))) return {};
    // The compacted copy is made in memory and replaces the name whole (a file flushed to disk,
    // then renamed): a copy cut short never lies under the name, where no later open would
    // write it again.
    auto image = compacted_image(conn);
    Outcome<void> done = image ? replace_file(copy, image->bytes()) : Outcome<void>(image.failure());
    if (!done) return fail(safety_copy_failed_text(done.error()));
    return {};
}

// Rows without a tournament go to one "ข้อมูลเก่า" tournament made on first need.
Outcome<void> adopt_rows_without_tournament(Connection& conn) {
    std::optional<std::string> legacy_id;
    for (const char* table : {"athletes", "practice_rounds", "match_results", "prize_config"}) {
        auto orphans = count_query(conn, std::string("SELECT COUNT(*) FROM ") + table + " WHERE tournament_id IS NULL");
        if (!orphans) return orphans.failure();
        if (*orphans <= 0) continue;
        if (!legacy_id) {
            std::string id = new_uuid();
            auto st = conn.prepare("INSERT INTO tournaments (id, name) VALUES (?1, ?2)");
            if (!st) return st.failure();
            if (auto r = st->bind(id, kLegacyTournamentName); !r) return r;
            if (auto r = st->run(); !r) return r;
            legacy_id = std::move(id);
        }
        auto st = conn.prepare(std::string("UPDATE ") + table + " SET tournament_id = ?1 WHERE tournament_id IS NULL");
        if (!st) return st.failure();
        if (auto r = st->bind(*legacy_id); !r) return r;
        if (auto r = st->run(); !r) return r;
    }
    return {};
}

// Venue, start courses and format of a tournament.
Outcome<void> add_tournament_details(Connection& conn) {
    return add_missing_columns(conn, "tournaments",
                               {{"venue", "ALTER TABLE tournaments ADD COLUMN venue TEXT"},
                                {"start_course_male", "ALTER TABLE tournaments ADD COLUMN start_course_male TEXT"},
                                {"start_course_female", "ALTER TABLE tournaments ADD COLUMN start_course_female TEXT"},
                                {"format", "ALTER TABLE tournaments ADD COLUMN format TEXT"}});
}

// The registration details of an athlete; sex taken from the old gender.
Outcome<void> add_athlete_details(Connection& conn) {
    if (auto r = add_missing_columns(conn, "athletes",
                                     {{"age", "ALTER TABLE athletes ADD COLUMN age INTEGER"},
                                      {"sex", "ALTER TABLE athletes ADD COLUMN sex TEXT"},
                                      {"address", "ALTER TABLE athletes ADD COLUMN address TEXT"},
                                      {"province", "ALTER TABLE athletes ADD COLUMN province TEXT"},
                                      {"phone", "ALTER TABLE athletes ADD COLUMN phone TEXT"},
                                      {"id_card", "ALTER TABLE athletes ADD COLUMN id_card TEXT"},
                                      {"match_type", "ALTER TABLE athletes ADD COLUMN match_type TEXT"},
                                      {"medical_condition", "ALTER TABLE athletes ADD COLUMN medical_condition TEXT"}});
        !r)
        return r;
    if (auto r = run_statement(conn, "UPDATE athletes SET sex = gender WHERE sex IS NULL"); !r) return r;
    return {};
}

// Fee columns of the prize configuration, zero where empty.
Outcome<void> add_prize_fee_columns(Connection& conn) {
    if (auto r = add_missing_columns(
            conn, "prize_config",
            {{"registration_fee_total", "ALTER TABLE prize_config ADD COLUMN registration_fee_total INTEGER"},
             {"athlete_count", "ALTER TABLE prize_config ADD COLUMN athlete_count INTEGER"}});
        !r)
        return r;
    if (auto r = run_statement(
            conn, "UPDATE prize_config SET registration_fee_total = 0 WHERE registration_fee_total IS NULL");
        !r)
        return r;
    if (auto r = run_statement(conn, "UPDATE prize_config SET athlete_count = 0 WHERE athlete_count IS NULL"); !r)
        return r;
    if (auto r = add_missing_columns(
            conn, "prize_config", {{"fee_per_person", "ALTER TABLE prize_config ADD COLUMN fee_per_person INTEGER"}});
        !r)
        return r;
    if (auto r = run_statement(conn, "UPDATE prize_config SET fee_per_person = 0 WHERE fee_per_person IS NULL"); !r)
        return r;
    return {};
}

// The tournament id on rows of older single-tournament files.
Outcome<void> add_tournament_ids(Connection& conn) {
    for (const char* table : {"athletes", "practice_rounds", "match_results", "prize_config"}) {
        std::string alter = std::string("ALTER TABLE ") + table + " ADD COLUMN tournament_id TEXT";
        if (auto r = add_missing_columns(conn, table, {{"tournament_id", alter.c_str()}}); !r) return r;
    }
    return {};
}

// The built-in bonus bucket's old label.
Outcome<void> rename_old_bonus_bucket(Connection& conn) {
    auto st = conn.prepare("UPDATE prize_buckets SET label = ?1 WHERE label = ?2");
    if (!st) return st.failure();
    if (auto r = st->bind("รางวัล", "โบนัส Top 5"); !r) return r;
    if (auto r = st->run(); !r) return r;
    return {};
}

// The group member table of older versions.
Outcome<void> drop_old_group_members(Connection& conn) {
    return run_statement(conn, "DROP TABLE IF EXISTS group_members");
}

// Start course, start gate, sex, age division and name of a play group.
Outcome<void> add_play_group_details(Connection& conn) {
    return add_missing_columns(
        conn, "play_groups",
        {{"start_course", "ALTER TABLE play_groups ADD COLUMN start_course TEXT NOT NULL DEFAULT 'A'"},
         {"start_gate", "ALTER TABLE play_groups ADD COLUMN start_gate INTEGER NOT NULL DEFAULT 1"},
         {"sex", "ALTER TABLE play_groups ADD COLUMN sex TEXT"},
         {"age_division", "ALTER TABLE play_groups ADD COLUMN age_division TEXT"},
         {"name", "ALTER TABLE play_groups ADD COLUMN name TEXT"}});
}

// The event of a score card and the pair that shares it.
Outcome<void> add_card_event_and_team(Connection& conn) {
    return add_missing_columns(conn, "match_results",
                               {{"event", "ALTER TABLE match_results ADD COLUMN event TEXT NOT NULL DEFAULT ''"},
                                {"team_id", "ALTER TABLE match_results ADD COLUMN team_id TEXT"}});
}

// The gates and sheet of a prize.
Outcome<void> add_prize_gates_and_sheet(Connection& conn) {
    return add_missing_columns(
        conn, "prizes",
        {{"gates", "ALTER TABLE prizes ADD COLUMN gates TEXT"}, {"sheet", "ALTER TABLE prizes ADD COLUMN sheet TEXT"}});
}

// A gate in one is a gate of one stroke.
Outcome<void> mark_gates_in_one(Connection& conn) {
    return run_statement(conn,
                         "UPDATE gate_scores SET gate_in_one = (strokes = 1) WHERE gate_in_one IS NOT (strokes = 1)");
}

// Every match date that has cards, recorded as a match day.
Outcome<void> record_match_dates(Connection& conn) {
    return run_statement(conn,
                         "INSERT OR IGNORE INTO match_dates (id, tournament_id, match_date) "
                         "SELECT lower(hex(randomblob(16))), tournament_id, match_date FROM match_results "
                         "WHERE tournament_id IN (SELECT id FROM tournaments)");
}

// The schema changes of earlier versions, in the order they run. Each is guarded or repeatable,
// so it changes nothing on a file that already has it.
using Migration = Outcome<void> (*)(Connection&);

const Migration kMigrations[] = {
    add_tournament_details,        add_athlete_details,       add_prize_fee_columns,  add_tournament_ids,
    adopt_rows_without_tournament, rename_old_bonus_bucket,   drop_old_group_members, add_play_group_details,
    add_card_event_and_team,       add_prize_gates_and_sheet, mark_gates_in_one,      record_match_dates,
};

Outcome<void> migrate(Connection& conn) {
    for (Migration migration : kMigrations)
        if (auto r = migration(conn); !r) return r;
    return {};
}

// The schema makes tables and indexes only. A trigger or a view in a file comes from whoever made
// the file, and would run its statements inside ours (an endless one occupies the command for
// good): such a file is refused before any statement of ours can fire it.
Outcome<void> refuse_triggers_and_views(Connection& conn) {
    auto st = conn.prepare("SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view') LIMIT 1");
    if (!st) return st.failure();
    auto row = st->step();
    if (!row) return row.failure();
    if (!*row) return {};
    std::string type, name;
    RowReader(*st) >> type >> name;
    return fail(untrusted_schema_text(type + " " + name));
}

}  // namespace

fs::path safety_copy_path(const fs::path& path) {
    fs::path copy = path;
    copy.replace_extension(kSafetyCopyExtension);
    return copy;
}

Outcome<bool> column_exists(Connection& conn, std::string_view table, std::string_view column) {
    auto columns = table_columns(conn, table);
    if (!columns) return columns.failure();
    return std::find(columns->begin(), columns->end(), column) != columns->end();
}

Outcome<std::int64_t> count_query(Connection& conn, const std::string& sql) {
    auto st = conn.prepare(sql);
    if (!st) return st.failure();
    if (auto row = st->first_row(); !row) return row.failure();
    return st->integer(0);
}

Outcome<std::unique_ptr<Connection>> open_tournament_db(const fs::path& path) {
    auto conn = Connection::open(path);
    if (!conn) return conn;
    Connection& db = **conn;
    if (auto r = db.execute_batch("PRAGMA foreign_keys = ON;"); !r) return r.failure();
    if (auto r = refuse_triggers_and_views(db); !r) return r.failure();
    if (auto r = db.execute_batch(kCreateTablesSql); !r) return r.failure();
    if (auto r = take_safety_copy(db, path); !r) return r.failure();
    if (auto r = migrate(db); !r) return r.failure();
    if (auto r = db.execute_batch(kCreateIndexesSql); !r) return r.failure();
    return conn;
}

}  // namespace tallyrook
