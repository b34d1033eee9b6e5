/*
 * Turns one combined database into a file per tournament, then moves the combined file aside. The
 * entry point opens the combined file through open_tournament_db, which migrates it, and collects
 * the tournament ids. With that connection closed, it builds each missing tournament file in turn
 * by attaching the combined file to it and copying rows across. The combined file is renamed last,
 * so its old name is the mark that work remains: a run that stops early leaves the finished files
 * in place, and the next run passes over them.
 */
#include "store/legacy_split.h"

#include <string>
#include <vector>

#include "core/text.h"
#include "model/data_dir.h"
#include "store/tournament_db.h"
#include "store/tournament_paths.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// What a tournament takes from the attached combined file, in an order that puts every
// referenced row before the rows that refer to it. Teams, groups, sponsors and prizes stay
// only in the retired file.
constexpr const char* kCopyStatements[] = {
    "INSERT INTO tournaments (id, name, event_date, venue, created_at) "
    "SELECT id, name, event_date, venue, created_at FROM src.tournaments WHERE id = ?1",

    "INSERT INTO athletes (id, name, gender, team, pair, age, sex, address, province, phone, id_card, match_type, "
    "medical_condition, tournament_id, created_at) "
    "SELECT id, name, gender, team, pair, age, sex, address, province, phone, id_card, match_type, "
    "medical_condition, tournament_id, created_at FROM src.athletes WHERE tournament_id = ?1",

    "INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id, created_at) "
    "SELECT id, athlete_id, round_number, score, tournament_id, created_at FROM src.practice_rounds "
    "WHERE tournament_id = ?1",

    "INSERT INTO match_dates (id, tournament_id, match_date, created_at) "
    "SELECT id, tournament_id, match_date, created_at FROM src.match_dates WHERE tournament_id = ?1",

    "INSERT INTO match_results (id, athlete_id, match_date, course_a_total, course_b_total, total, net_score, "
    "tournament_id, created_at) "
    "SELECT id, athlete_id, match_date, course_a_total, course_b_total, total, net_score, tournament_id, created_at "
    "FROM src.match_results WHERE tournament_id = ?1",

    "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, gate_in_one) "
    "SELECT id, match_result_id, gate_number, course, strokes, gate_in_one FROM src.gate_scores "
    "WHERE match_result_id IN (SELECT id FROM src.match_results WHERE tournament_id = ?1)",

    "INSERT INTO prize_config (id, tournament_id, category, sponsor_amount, created_at, fee_per_person, "
    "registration_fee_total, athlete_count) "
    "SELECT id, tournament_id, category, sponsor_amount, created_at, COALESCE(fee_per_person, 0), "
    "COALESCE(registration_fee_total, 0), COALESCE(athlete_count, 0) FROM src.prize_config WHERE tournament_id = ?1",

    "INSERT INTO prize_buckets (id, config_id, label, percentage, editable, removable) "
    "SELECT id, config_id, label, percentage, editable, removable FROM src.prize_buckets "
    "WHERE config_id IN (SELECT id FROM src.prize_config WHERE tournament_id = ?1)",
};

// Reads all ids into memory so that the caller can close the combined file before any copying
// starts. The list includes the tournament that the migration makes for rows without one.
Outcome<std::vector<std::string>> tournament_ids(Connection& legacy) {
    auto st = legacy.prepare("SELECT id FROM tournaments");
    if (!st) return st.failure();
    std::vector<std::string> ids;
    auto walked = st->each_row([&]() -> Outcome<void> {
        auto id = st->text(0);
        if (!id) return id.failure();
        ids.push_back(std::move(id).value());
        return {};
    });
    if (!walked) return walked.failure();
    return ids;
}

// Errors are dropped because the file is usually absent. The journal goes too: SQLite would
// otherwise take a leftover one as belonging to the next file built under this name.
void remove_quietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
}

// Fills the file at `temp` with one tournament's rows from the combined file.
Outcome<void> fill_tournament_file(const fs::path& temp, const std::string& legacy_text, const std::string& id) {
    // Opening creates the current schema and turns foreign keys on, so a row whose parent was not
    // copied fails its INSERT.
    auto conn = open_tournament_db(temp);
    if (!conn) return conn.failure();
    Connection& db = **conn;
    {
        // The path is bound as a value, so quotes in it need no escaping. The block ends the
        // statement before the copying begins.
        auto attach = db.prepare("ATTACH DATABASE ?1 AS src");
        if (!attach) return attach.failure();
        if (auto r = attach->bind(legacy_text); !r) return r;
        if (auto r = attach->run(); !r) return r;
    }
    // No transaction is opened around these statements, so a failure can leave earlier rows in the
    // file; the caller discards the whole file.
    for (const char* sql : kCopyStatements) {
        auto st = db.prepare(sql);
        if (!st) return st.failure();
        if (auto r = st->bind(id); !r) return r;
        if (auto r = st->run(); !r) return r;
    }
    return db.execute_batch("DETACH DATABASE src");
}

// The retired name, or the first free numbered one beside it.
fs::path retired_path(const fs::path& data_dir) {
    fs::path candidate = data_dir / (std::string(kRetiredLegacyStem) + ".db");
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as taken. With the
    // plain name and "-2" both taken, the loop ends at "-3".
    for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
        candidate = data_dir / (std::string(kRetiredLegacyStem) + "-" + std::to_string(n) + ".db");
    return candidate;
}

}  // namespace

Outcome<void> split_legacy_database(Host& host) {
    auto data_dir = resolve_data_dir(host);
    if (!data_dir) return data_dir.failure();
    fs::path legacy = *data_dir / kLegacyDatabaseName;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(legacy, ec))) return {};

    std::vector<std::string> ids;
    {
        // This open is what brings old tables up to the columns the copy statements name, and
        // gives rows without a tournament an owner. Without it those rows would match no id and be
        // left out.
        auto conn = open_tournament_db(legacy);
        if (!conn) return conn.failure();
        auto read = tournament_ids(**conn);
        if (!read) return read.failure();
        ids = std::move(read).value();
    }
    std::string legacy_text = legacy.string();

    for (const auto& id : ids) {
        auto dir = tournaments_dir(host);
        if (!dir) return dir.failure();
        // The id comes from the database and becomes part of a file name, so it is checked before
        // any path is built from it.
        if (auto valid = validate_tournament_id(id); !valid) return valid.failure();
        fs::path target = *dir / (id + ".db");
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        // Built under a name the listing passes over, then renamed: a half-copied tournament
        // never stands under its real name.
        fs::path temp = *dir / (id + ".db-split");
        // A killed run may have left rows here, and copying the same ids again would break the
        // primary keys.
        remove_quietly(temp);
        // The connection is local to the call, so the file is closed before it is renamed or
        // removed.
        if (auto filled = fill_tournament_file(temp, legacy_text, id); !filled) {
            remove_quietly(temp);
            return filled;
        }
        fs::rename(temp, target, ec);
        if (ec) {
            remove_quietly(temp);
            return fail(os_error_text(ec));
        }
    }

    // Reached only when every id has a file; a failure above leaves the combined file where the
    // next start finds it.
    fs::rename(legacy, retired_path(*data_dir), ec);
    if (ec) return fail(os_error_text(ec));
    return {};
}

}  // namespace tallyrook
