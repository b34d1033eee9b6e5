// The scoring commands through the command core (arguments decoded from JSON, the body run
// under the connection lock, the reply written) against the bare SQLite C API running the same
// SQL in the same run, with none of the program's own code. The tournament has 1,000 athletes
// with a full card on each of 3 match days (24 gates: 72,000 gate rows). The work:
// - get_match_results: every card with its gates and totals, about 5 MB of JSON; the bare side
//   writes the same reply text by hand straight from the columns, totals included;
// - set_gate_score: the 24 gates of 50 athletes on a new match day (each first gate makes the
//   card), then the same gates again with other strokes (each an update), every statement
//   committed on its own as the command does.
// Prints each command figure beside its bare figure with the ratio; the budget is 2x for
// get_match_results and 1.5x for set_gate_score. The reads are repeated five times, the
// repetitions of both sides interleaved in a random order, and compared by their medians: a
// machine whose load changes during the run slows both sides alike.
#include <benchmark/benchmark.h>

#include <random>

#include "bare_json.h"
#include "bare_sqlite.h"
#include "fixtures.h"
#include "model/uuid.h"
#include "ratio_reporter.h"
#include "scoring/commands.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using bench::bare_open;
using bench::bare_prepare;
using bench::bare_run;
using bench::bind_text;
using bench::column_text;

constexpr int kWriters = 50;                           // athletes whose cards set_gate_score fills
constexpr int kGatesPerCard = 24;                      // 12 on course A, 12 on course B
constexpr int kWrites = 2 * kWriters * kGatesPerCard;  // every gate inserted, then updated
constexpr const char* kNewDay = "2025-03-04";          // a day without cards in the fixture

// One copy of the scored tournament per side and work, made once per run, removed at exit.
struct Fixtures {
    fs::path root;
    std::string id;

    Fixtures() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("tallyrook-scoring-bench-" + std::to_string(rd()));
        id = bench::write_scored_tournament(root / "source" / "tournaments");
        for (const char* copy : {"read-command", "read-bare", "write-command", "write-bare"}) {
            fs::create_directories(root / copy / "tournaments");
            fs::copy_file(file("source"), file(copy));
        }
    }
    ~Fixtures() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path file(const std::string& copy) const { return root / copy / "tournaments" / (id + ".db"); }
};

Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

bench::CommandRunner runner(const std::string& copy) { return {fixtures().root / copy, scoring_commands()}; }

// ---- get_match_results ----

void BM_GetMatchResults_Command(benchmark::State& state) {
    bench::command_read_benchmark(state, runner("read-command"), "get_match_results",
                                  {{"tournamentId", fixtures().id}});
}
BENCHMARK(BM_GetMatchResults_Command)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr const char* kCardsWithGates =
    "SELECT m.id, m.athlete_id, m.match_date, m.event, m.team_id, g.gate_number, g.course, g.strokes, g.gate_in_one, "
    "m.rowid FROM match_results m LEFT JOIN gate_scores g ON g.match_result_id = m.id WHERE m.tournament_id = ?1 "
    "ORDER BY m.match_date, m.event, m.rowid, g.course, g.gate_number";

// The end of a card: its totals, known only once its last gate is read, then its gates.
void bare_end_card(std::string& out, std::int64_t a, std::int64_t b, const std::string& gates) {
    char buf[24];
    out += ",\"courseATotal\":";
    out.append(buf, std::to_chars(buf, buf + sizeof buf, a).ptr);
    out += ",\"courseBTotal\":";
    out.append(buf, std::to_chars(buf, buf + sizeof buf, b).ptr);
    out += ",\"total\":";
    out.append(buf, std::to_chars(buf, buf + sizeof buf, a + b).ptr);
    out += ",\"gates\":[";
    out += gates;
    out += "]}";
}

// The same SQL on the bare C API. The totals come before the gates in a card's text, so the
// gates are written into a buffer of their own and copied in once the card ends.
std::string bare_get_match_results(sqlite3_stmt* st, const std::string& tid) {
    std::string reply, gates;
    reply.reserve(6 * 1024 * 1024);
    reply += '[';
    bind_text(st, 1, tid);
    std::int64_t card = 0, a = 0, b = 0;
    bool open = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::int64_t rowid = sqlite3_column_int64(st, 9);
        if (!open || rowid != card) {
            if (open) {
                bare_end_card(reply, a, b, gates);
                reply += ',';
            }
            open = true;
            card = rowid;
            a = b = 0;
            gates.clear();
            bench::bare_text_member(reply, "{\"id\":", st, 0);
            reply += ",\"tournamentId\":";
            bench::bare_json_string(reply, tid);
            bench::bare_text_member(reply, ",\"athleteId\":", st, 1);
            bench::bare_text_member(reply, ",\"matchDate\":", st, 2);
            bench::bare_text_member(reply, ",\"event\":", st, 3);
            bench::bare_text_member(reply, ",\"teamId\":", st, 4);
        }
        if (sqlite3_column_type(st, 5) == SQLITE_NULL) continue;
        if (!gates.empty()) gates += ',';
        bench::bare_integer_member(gates, "{\"gateNumber\":", st, 5);
        bench::bare_text_member(gates, ",\"course\":", st, 6);
        bench::bare_integer_member(gates, ",\"strokes\":", st, 7);
        gates += sqlite3_column_int64(st, 8) ? ",\"gateInOne\":true}" : ",\"gateInOne\":false}";
        std::string_view course(reinterpret_cast<const char*>(sqlite3_column_text(st, 6)),
                                static_cast<std::size_t>(sqlite3_column_bytes(st, 6)));
        if (course == "A") a += sqlite3_column_int64(st, 7);
        if (course == "B") b += sqlite3_column_int64(st, 7);
    }
    if (open) bare_end_card(reply, a, b, gates);
    sqlite3_reset(st);
    reply += ']';
    return reply;
}

void BM_GetMatchResults_Bare(benchmark::State& state) {
    auto reply = runner("read-command").run("get_match_results", {{"tournamentId", fixtures().id}});
    bench::bare_read_benchmark(state, fixtures().file("read-bare"), kCardsWithGates, reply.json,
                               [](sqlite3_stmt* st) { return bare_get_match_results(st, fixtures().id); });
}
BENCHMARK(BM_GetMatchResults_Bare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- set_gate_score ----

// The athletes that write, in file order.
std::vector<std::string> writers(const fs::path& file) {
    sqlite3* db = bare_open(file);
    sqlite3_stmt* st = bare_prepare(db, "SELECT id FROM athletes ORDER BY rowid LIMIT ?1");
    sqlite3_bind_int(st, 1, kWriters);
    std::vector<std::string> ids;
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return ids;
}

// Write i of the sequence: athlete, course, gate and strokes.
struct Write {
    const std::string* athlete;
    const char* course;
    int gate;
    int strokes;
};
Write write_at(const std::vector<std::string>& ids, int i) {
    int pass = i / (kWriters * kGatesPerCard), k = i % (kWriters * kGatesPerCard);
    int g = k % kGatesPerCard;
    return {&ids[static_cast<std::size_t>(k / kGatesPerCard)], g < 12 ? "A" : "B", g % 12 + 1, 1 + (k + pass) % 6};
}

void BM_SetGateScore_Command(benchmark::State& state) {
    auto core = runner("write-command");
    auto ids = writers(fixtures().file("write-command"));
    json args = {{"tournamentId", fixtures().id}, {"matchDate", kNewDay}, {"event", ""}, {"teamId", nullptr}};
    int i = 0;
    for (auto _ : state) {
        auto w = write_at(ids, i++);
        args["athleteId"] = *w.athlete;
        args["course"] = w.course;
        args["gateNumber"] = w.gate;
        args["strokes"] = w.strokes;
        bench::expect_ok(state, core.run("set_gate_score", args));
    }
}
BENCHMARK(BM_SetGateScore_Command)->Unit(benchmark::kMillisecond)->Iterations(kWrites);

void BM_SetGateScore_Bare(benchmark::State& state) {
    const std::string& tid = fixtures().id;
    sqlite3* db = bare_open(fixtures().file("write-bare"));
    auto ids = writers(fixtures().file("write-bare"));
    sqlite3_stmt* find = bare_prepare(
        db,
        "SELECT id FROM match_results WHERE tournament_id = ?1 AND match_date = ?2 AND event = ?3 AND ((?5 IS NULL "
        "AND athlete_id = ?4 AND team_id IS NULL) OR (?5 IS NOT NULL AND team_id = ?5))");
    sqlite3_stmt* card = bare_prepare(db,
                                      "INSERT INTO match_results (id, athlete_id, match_date, tournament_id, event, "
                                      "team_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    sqlite3_stmt* update = bare_prepare(db,
                                        "UPDATE gate_scores SET strokes = ?4, gate_in_one = (?4 = 1) WHERE "
                                        "match_result_id = ?1 AND course = ?2 AND gate_number = ?3");
    sqlite3_stmt* insert = bare_prepare(db,
                                        "INSERT INTO gate_scores (id, match_result_id, gate_number, course, strokes, "
                                        "gate_in_one) VALUES (?1, ?2, ?3, ?4, ?5, ?5 = 1)");
    const std::string date = kNewDay, event;
    // New ids come from the same random source on both sides.
    int i = 0;
    for (auto _ : state) {
        auto w = write_at(ids, i++);
        bind_text(find, 1, tid);
        bind_text(find, 2, date);
        bind_text(find, 3, event);
        bind_text(find, 4, *w.athlete);
        sqlite3_bind_null(find, 5);
        std::string card_id;
        if (sqlite3_step(find) == SQLITE_ROW) card_id = column_text(find, 0);
        sqlite3_reset(find);
        if (card_id.empty()) {
            card_id = new_uuid();
            bind_text(card, 1, card_id);
            bind_text(card, 2, *w.athlete);
            bind_text(card, 3, date);
            bind_text(card, 4, tid);
            bind_text(card, 5, event);
            sqlite3_bind_null(card, 6);
            bare_run(db, card);
        }
        bind_text(update, 1, card_id);
        bind_text(update, 2, w.course);
        sqlite3_bind_int64(update, 3, w.gate);
        sqlite3_bind_int64(update, 4, w.strokes);
        bare_run(db, update);
        if (sqlite3_changes(db) > 0) continue;
        bind_text(insert, 1, new_uuid());
        bind_text(insert, 2, card_id);
        sqlite3_bind_int64(insert, 3, w.gate);
        bind_text(insert, 4, w.course);
        sqlite3_bind_int64(insert, 5, w.strokes);
        bare_run(db, insert);
    }
    for (auto* st : {find, card, update, insert}) sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_SetGateScore_Bare)->Unit(benchmark::kMillisecond)->Iterations(kWrites);

void print_ratios(const bench::RatioReporter& ms) {
    ms.print_against_bare("command", "_Command", {"GetMatchResults"}, 16, 2.0);
    ms.print_against_bare("command", "_Command", {"SetGateScore"}, 16, 1.5);
}

}  // namespace
}  // namespace tallyrook

int main(int argc, char** argv) {
    // Repetitions interleaved unless the command line says otherwise (a later flag wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    return tallyrook::bench::run_with_ratios(count, args.data(), tallyrook::print_ratios);
}
