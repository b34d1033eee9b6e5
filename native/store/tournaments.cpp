#include "store/tournaments.h"

#include <algorithm>

#include "core/text.h"
#include "model/file_io.h"
#include "model/uuid.h"
#include "store/connection_cache.h"
#include "store/database_files.h"
#include "store/tournament_db.h"
#include "store/tournament_paths.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// The tournament row of a file. Several rows are possible in files made by hand or by old
// versions; the first one inserted is the file's tournament, here and in restore_database.
constexpr const char* kFirstTournamentRow =
    "SELECT id, name, event_date, venue, COALESCE(start_course_male, 'A'), COALESCE(start_course_female, 'A'), "
    "COALESCE(format, 'hat') FROM tournaments ORDER BY rowid LIMIT 1";

bool valid_format(const std::string& format) { return format == "hat" || format == "open"; }

// The stem of a tournament file name, or none for names whose extension is not exactly
// "db" (a name whose only "." is its first character has no extension).
std::optional<std::string> tournament_stem(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    if (name.compare(dot + 1, std::string::npos, "db") != 0) return std::nullopt;
    return name.substr(0, dot);
}

Outcome<std::optional<Tournament>> first_tournament(Connection& conn) {
    auto st = conn.cached(kFirstTournamentRow);
    if (!st) return st.failure();
    auto row = st->step();
    if (!row) return row.failure();
    if (!*row) return std::optional<Tournament>{};
    Tournament t;
    RowReader read(*st);
    read >> t.id >> t.name >> t.event_date >> t.venue >> t.start_course_male >> t.start_course_female >> t.format;
    if (auto r = read.result(); !r) return r.failure();
    return std::optional<Tournament>(std::move(t));
}

// A tournament file at `file` with the whole schema and the tournament's row; the connection is
// closed when it is made.
Outcome<void> make_tournament_file(const fs::path& file, const Tournament& t) {
    auto conn = open_tournament_db(file);
    if (!conn) return conn.failure();
    return (*conn)->execute("INSERT INTO tournaments (id, name, event_date, venue, format) VALUES (?1, ?2, ?3, ?4, ?5)",
                            t.id, t.name, t.event_date, t.venue, t.format);
}

}  // namespace

Outcome<std::vector<Tournament>> list_tournaments(Host& host) {
    auto dir = tournaments_dir(host);
    if (!dir) return dir.failure();
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();

    std::vector<Tournament> list;
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        auto stem = tournament_stem(it->path().filename().string());
        if (!stem) continue;
        auto conn = get_connection(host, *cache, utf8_lossy(*stem));
        if (!conn) return conn.failure();
        auto row = first_tournament(**conn);
        if (!row) return row.failure();
        if (*row) list.push_back(std::move(**row));
    }
    if (ec) return fail(os_error_text(ec));

    std::stable_sort(list.begin(), list.end(), [](const Tournament& a, const Tournament& b) {
        if (a.event_date.has_value() != b.event_date.has_value()) return a.event_date.has_value();
        if (a.event_date && *a.event_date != *b.event_date) return *a.event_date > *b.event_date;
        return a.name < b.name;
    });
    return list;
}

Outcome<Tournament> create_tournament(Host& host, std::string name, std::optional<std::string> event_date,
                                      std::optional<std::string> venue, std::string format) {
    if (!valid_format(format)) return fail(bad_format_text(format));
    Tournament t;
    t.id = new_uuid();
    t.name = std::move(name);
    t.event_date = std::move(event_date);
    t.venue = std::move(venue);
    t.format = std::move(format);
    auto path = tournament_db_path(host, t.id);
    if (!path) return path.failure();

    // The new file is made outside the lock under a name the listing passes over, and renamed
    // to its own name, whole, under the lock. A failure before the rename removes it.
    auto staging = StagingFile::create(path->parent_path(), "create");
    if (!staging) return staging.failure();
    if (auto made = make_tournament_file(staging->path(), t); !made) return made.failure();
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    if (auto installed = staging->install(*path); !installed) return installed.failure();
    // SQLite names a connection's journal after the path it was opened with: the cached
    // connection is opened under the file's own name.
    auto conn = open_tournament_db(*path);
    if (!conn) return conn.failure();
    cache_insert(*cache, t.id, std::move(*conn));
    return t;
}

Outcome<void> update_tournament(Host& host, std::string tournament_id, std::string name,
                                std::optional<std::string> event_date, std::optional<std::string> venue) {
    std::string trimmed(trim_whitespace(name));
    if (trimmed.empty()) return fail(kEmptyTournamentNameText);
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        return db.execute("UPDATE tournaments SET name = ?1, event_date = ?2, venue = ?3 WHERE id = ?4", trimmed,
                          event_date, venue, tournament_id);
    });
}

Outcome<void> set_tournament_format(Host& host, std::string tournament_id, std::string format) {
    if (!valid_format(format)) return fail(bad_format_text(format));
    return with_tournament(host, tournament_id, [&](Connection& db) -> Outcome<void> {
        return db.execute("UPDATE tournaments SET format = ?1 WHERE id = ?2", format, tournament_id);
    });
}

Outcome<void> set_start_course(Host& host, std::string tournament_id, std::string sex, std::string course) {
    // The column name comes only from this fixed pair.
    const char* sql;
    if (sex == "male")
        sql = "UPDATE tournaments SET start_course_male = ?1 WHERE id = ?2";
    else if (sex == "female")
        sql = "UPDATE tournaments SET start_course_female = ?1 WHERE id = ?2";
    else
        return fail(bad_sex_text(sex));
    if (course != "A" && course != "B") return fail(bad_course_text(course));
    return with_tournament(host, tournament_id,
                           [&](Connection& db) -> Outcome<void> { return db.execute(sql, course, tournament_id); });
}

}  // namespace tallyrook
