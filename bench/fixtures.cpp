/*
 * Builds tournament database files for the benchmarks and runs commands by name from a table. Each
 * file is named after a fresh uuid that is also the id of its one tournament row, and rows go in
 * parent first, since later rows carry the ids of earlier ones. Apart from the uuids, values come
 * from loop counters, so repeated runs hold the same data. A failed open, insert or commit throws.
 */
#include "fixtures.h"

#include <stdexcept>

#include "core/dispatcher.h"
#include "model/uuid.h"
#include "store/tournament_db.h"

namespace tallyrook::bench {

namespace fs = std::filesystem;

namespace {

void check(const Outcome<void>& r) {
    if (!r) throw std::runtime_error("fixture: " + r.error());
}

std::unique_ptr<Connection> open_new(const fs::path& path) {
    auto conn = open_tournament_db(path);
    if (!conn) throw std::runtime_error("fixture: " + conn.error());
    return std::move(conn).value();
}

// Counts days from 0 and pads to two digits: 0 gives 2025-03-01, 9 gives 2025-03-10. March ends at
// day 30.
std::string day_text(int day) { return "2025-03-" + std::string(day + 1 < 10 ? "0" : "") + std::to_string(day + 1); }

}  // namespace

Reply CommandRunner::run(std::string_view name, const nlohmann::json& args) {
    // The first entry with this name wins; an unknown name throws instead of giving a failed
    // reply.
    for (const auto& c : table_)
        if (c.name == name) return run_command(app_, c, Call{std::string(name), args, "main"});
    throw std::logic_error("no command " + std::string(name));
}

std::string write_scored_tournament(const fs::path& tournaments_dir, const ScoredTournament& shape) {
    fs::create_directories(tournaments_dir);
    std::string id = new_uuid();
    auto conn = open_new(tournaments_dir / (id + ".db"));
    // One transaction spans all inserts; the default shape writes 1000 * 3 * 24 = 72000 gate
    // scores.
    Transaction tx(*conn);
    check(tx.begun());
    check(conn->execute("INSERT INTO tournaments (id, name, event_date, venue, format) VALUES (?1, ?2, ?3, ?4, 'hat')",
                        id, "Benchmark Cup", day_text(0), "Field"));
    for (int day = 0; day < shape.match_days; ++day)
        check(conn->execute("INSERT INTO match_dates (id, tournament_id, match_date) VALUES (?1, ?2, ?3)", new_uuid(),
                            id, day_text(day)));
    for (int a = 0; a < shape.athletes; ++a) {
        std::string athlete = new_uuid();
        const char* sex = a % 2 ? "female" : "male";
        // ?3 is bound once and fills both gender and sex, so the two agree.
        check(
            conn->execute("INSERT INTO athletes (id, name, gender, team, age, sex, province, phone, match_type, "
                          "medical_condition, tournament_id) VALUES (?1, ?2, ?3, '', ?4, ?3, 'Bangkok', '0800000000', "
                          "'บุคคล', '', ?5)",
                          athlete, "Athlete " + std::to_string(a), sex, 20 + a % 50, id));
        for (int day = 0; day < shape.match_days; ++day) {
            std::string card = new_uuid();
            check(
                conn->execute("INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, team_id) "
                              "VALUES (?1, ?2, ?3, ?4, '', NULL)",
                              card, athlete, day_text(day), id));
            for (const char* course : {"A", "B"})
                for (int gate = 1; gate <= shape.gates_per_course; ++gate) {
                    // Strokes run from 1 to 6: athlete 0, day 0, gate 6 gives 1, which also sets
                    // gate_in_one.
                    int strokes = 1 + (a + day + gate) % 6;
                    check(
                        conn->execute("INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, "
                                      "gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                      new_uuid(), card, gate, course, strokes, strokes == 1));
                }
        }
    }
    check(tx.commit());
    return id;
}

void write_tournament_files(const fs::path& tournaments_dir, int count) {
    fs::create_directories(tournaments_dir);
    for (int i = 0; i < count; ++i) {
        std::string id = new_uuid();
        auto conn = open_new(tournaments_dir / (id + ".db"));
        std::optional<std::string> date;
        // Every fifth file, from the first, has a null date. Months stay in 10 to 12 and days in
        // 10 to 28, so no padding is needed: i = 1 gives 2025-11-11.
        if (i % 5 != 0) date = "2025-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 19);
        // The multiplier scatters the name numbers: with count 10, files 1 and 2 become Tournament
        // 9 and 8.
        check(conn->execute("INSERT INTO tournaments (id, name, event_date, venue, format) VALUES (?1, ?2, ?3, ?4, ?5)",
                            id, "Tournament " + std::to_string((i * 7919) % count), date, "Field",
                            i % 2 ? "open" : "hat"));
    }
}

}  // namespace tallyrook::bench
