// The registration commands through the command core (arguments decoded from JSON, the body
// run under the connection lock, the reply written) against the bare SQLite C API running the
// same SQL in the same run, with none of the program's own code. get_athletes answers about
// 270 KB of JSON: the bare side writes the same reply text by hand straight from the columns.
// The work:
// - get_athletes of 1,000 athletes, in process and through the loopback test host (beside
//   cpp-httplib serving the bare reply);
// - import_athletes of 1,000 new athletes into an empty tournament;
// - save_groups of 200 groups of five over the 1,000 athletes;
// - delete_athlete of athletes with full cards (three days of 24 gates), practice rounds, a
//   pair and a play group, every row removed through the cascades.
// Prints each command figure beside its bare figure with the ratio; the budget is 3x, and 2x
// for get_athletes.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>

#include "bare_json.h"
#include "bare_sqlite.h"
#include "core/dispatcher.h"
#include "core/text.h"
#include "fixtures.h"
#include "model/records.h"
#include "model/uuid.h"
#include "ratio_reporter.h"
#include "registration/commands.h"
#include "store/tournament_db.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using bench::bare_exec;
using bench::bare_open;
using bench::bare_prepare;
using bench::bare_run;
using bench::BenchApp;
using bench::bind_text;
using bench::column_optional;
using bench::column_text;

// With five athletes in each, the groups use up exactly the 1,000 athletes of the scored
// tournament. group_inputs indexes the ids without a check, so this number times five must not
// exceed the athletes in the file.
constexpr int kGroups = 200;
constexpr int kImported = 1000;
// Used as the fixed iteration count of both delete benchmarks. Each iteration uses up one athlete,
// so it must stay at or below the 1,000 in the file.
constexpr int kDeletes = 300;

// Ids come back in rowid order, so copies of one file give the same sequence. The benchmarks rely
// on this: athlete number i on the command side is also athlete number i on the bare side.
std::vector<std::string> athlete_ids(sqlite3* db, const std::string& tid) {
    sqlite3_stmt* st = bare_prepare(db, "SELECT id FROM athletes WHERE tournament_id = ?1 ORDER BY rowid");
    bind_text(st, 1, tid);
    std::vector<std::string> ids;
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(column_text(st, 0));
    sqlite3_finalize(st);
    return ids;
}

// ---- fixtures ----

// Practice rounds, pairs and play groups on top of the scored tournament, so a deleted
// athlete takes every kind of dependent row with it.
void add_dependents(const fs::path& file, const std::string& tid) {
    // Works on the source file, before the per-benchmark copies are taken from it, so all copies
    // of the scored tournament carry the same dependent rows under the same ids.
    sqlite3* db = bare_open(file);
    auto ids = athlete_ids(db, tid);
    // One transaction around the whole fill. For 1,000 athletes it holds 3,000 practice rounds,
    // 500 teams, 1,000 team members, 200 groups and 1,000 placements, 5,700 inserts that would
    // otherwise each commit on their own.
    bare_exec(db, "BEGIN");
    sqlite3_stmt* practice = bare_prepare(
        db,
        "INSERT INTO practice_rounds (id, athlete_id, round_number, score, tournament_id) VALUES (?1, ?2, ?3, 40, ?4)");
    sqlite3_stmt* team =
        bare_prepare(db, "INSERT INTO teams (id, tournament_id, name, match_type) VALUES (?1, ?2, ?3, 'คู่ผสม')");
    sqlite3_stmt* member = bare_prepare(db, "INSERT INTO team_members (id, team_id, athlete_id) VALUES (?1, ?2, ?3)");
    sqlite3_stmt* group =
        bare_prepare(db,
                     "INSERT INTO play_groups (id, tournament_id, match_type, group_number, start_course, start_gate) "
                     "VALUES (?1, ?2, 'บุคคล', ?3, 'A', 1)");
    sqlite3_stmt* placed =
        bare_prepare(db, "INSERT INTO play_group_members (id, group_id, athlete_id, position) VALUES (?1, ?2, ?3, ?4)");
    // Both ids outlive a pass of the loop, because a team or group made for one athlete is joined
    // by the athletes that follow.
    std::string team_id, group_id;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (int round = 1; round <= 3; ++round) {
            bind_text(practice, 1, new_uuid());
            bind_text(practice, 2, ids[i]);
            sqlite3_bind_int(practice, 3, round);
            bind_text(practice, 4, tid);
            bare_run(db, practice);
        }
        // Every even index opens a new pair and the odd index after it joins the same one:
        // athletes 0 and 1 share "Pair 0", athletes 2 and 3 "Pair 1". The team row has to be
        // written before the member rows that name it.
        if (i % 2 == 0) {
            team_id = new_uuid();
            bind_text(team, 1, team_id);
            bind_text(team, 2, tid);
            bind_text(team, 3, "Pair " + std::to_string(i / 2));
            bare_run(db, team);
        }
        bind_text(member, 1, new_uuid());
        bind_text(member, 2, team_id);
        bind_text(member, 3, ids[i]);
        bare_run(db, member);
        // Every fifth index opens a group, and i % 5 is the place within it. Athlete 7, for
        // example, lands in group number 2 (opened at index 5) at position 2. Group numbers start
        // at 1, positions at 0.
        if (i % 5 == 0) {
            group_id = new_uuid();
            bind_text(group, 1, group_id);
            bind_text(group, 2, tid);
            sqlite3_bind_int64(group, 3, static_cast<std::int64_t>(i / 5 + 1));
            bare_run(db, group);
        }
        bind_text(placed, 1, new_uuid());
        bind_text(placed, 2, group_id);
        bind_text(placed, 3, ids[i]);
        sqlite3_bind_int64(placed, 4, static_cast<std::int64_t>(i % 5));
        bare_run(db, placed);
    }
    // The statements have to be finalized before the connection is closed, since sqlite3_close_v2
    // keeps a connection alive for as long as it has unfinalized statements.
    for (auto* st : {practice, team, member, group, placed}) sqlite3_finalize(st);
    bare_exec(db, "COMMIT");
    sqlite3_close_v2(db);
}

// One data directory per side and kind of work, made once per run and removed at exit. The
// command side finds its file in `<dir>/tournaments`; the bare side opens the same kind of file.
struct Fixtures {
    // Has a random number in its name, so that runs at the same time do not write into each
    // other's files. Everything the benchmarks touch on disk lies below it.
    fs::path root;
    std::string scored_id;  // 1,000 athletes with full cards and dependents
    std::string empty_id;   // a tournament without athletes

    // The order matters: the source tournament is written, then given its dependents, and only
    // then copied. add_dependents closes its connection before it returns, so the copies are taken
    // from a file it no longer has open.
    Fixtures() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("tallyrook-reg-bench-" + std::to_string(rd()));
        scored_id = bench::write_scored_tournament(root / "scored" / "tournaments");
        add_dependents(file("scored", scored_id), scored_id);
        empty_id = bench::write_scored_tournament(root / "empty" / "tournaments", {0, 0, 12});
        // Makes ten directories, named work then side: "read-command", "host-bare",
        // "import-command" and so on. With a file of its own for each, the deletes and group saves
        // of one benchmark cannot change what another reads, whatever order or selection is run.
        for (const char* side : {"command", "bare"}) {
            for (const char* work : {"read", "host", "groups", "delete"})
                copy("scored", scored_id, work + std::string("-") + side);
            copy("empty", empty_id, std::string("import-") + side);
        }
    }
    ~Fixtures() {
        // The error_code overload reports a failed removal instead of throwing, as an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path dir(const std::string& name) const { return root / name; }
    fs::path file(const std::string& name, const std::string& id) const {
        return root / name / "tournaments" / (id + ".db");
    }

  private:
    // The file keeps its name, as the id is part of it; only the directory differs. One tournament
    // id therefore serves every copy.
    void copy(const std::string& from, const std::string& id, const std::string& to) {
        fs::create_directories(root / to / "tournaments");
        fs::copy_file(file(from, id), file(to, id));
    }
};

// Built on the first call and destroyed at normal exit. Each benchmark calls it during its setup,
// ahead of the timed loop, so making the files is not counted in a figure.
Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

// The registration table on the data directory `data` of the fixtures.
bench::CommandRunner runner(const std::string& data) { return {fixtures().dir(data), registration_commands()}; }

// ---- get_athletes ----

constexpr const char* kListAthletes =
    "SELECT id, tournament_id, name, COALESCE(age, 0), COALESCE(sex, ''), address, COALESCE(province, ''), phone, "
    "id_card, COALESCE(match_type, ''), COALESCE(medical_condition, '') FROM athletes WHERE tournament_id = ?1 "
    "ORDER BY created_at DESC, rowid DESC";

// The names of the benchmarks are part of the summary's lookup: print_against_bare joins "BM_",
// the work and a side suffix, and sets the result beside the same work with "_Bare". Renaming one
// side alone drops the pair from the summary.
void BM_GetAthletes_Command(benchmark::State& state) {
    bench::command_read_benchmark(state, runner("read-command"), "get_athletes",
                                  {{"tournamentId", fixtures().scored_id}});
}
BENCHMARK(BM_GetAthletes_Command)->Unit(benchmark::kMillisecond);

// The same SQL on the bare C API, the reply written by hand straight from the columns.
std::string bare_get_athletes(sqlite3_stmt* st, const std::string& tid) {
    std::string reply;
    // Reserves 262,144 bytes, close to the size of the full reply, so that the string hardly has
    // to grow and copy itself while rows are appended.
    reply.reserve(256 * 1024);
    reply += '[';
    bind_text(st, 1, tid);
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!first) reply += ',';
        first = false;
        // Each literal carries the punctuation before its key as well as the key, and the last
        // argument is the column's place in kListAthletes. A change to the order of that SELECT
        // list must be made here too, and the member order must stay that of the command's reply
        // for the texts to be equal.
        bench::bare_text_member(reply, "{\"id\":", st, 0);
        bench::bare_text_member(reply, ",\"tournamentId\":", st, 1);
        bench::bare_text_member(reply, ",\"name\":", st, 2);
        bench::bare_integer_member(reply, ",\"age\":", st, 3);
        bench::bare_text_member(reply, ",\"sex\":", st, 4);
        bench::bare_text_member(reply, ",\"address\":", st, 5);
        bench::bare_text_member(reply, ",\"province\":", st, 6);
        bench::bare_text_member(reply, ",\"phone\":", st, 7);
        bench::bare_text_member(reply, ",\"idCard\":", st, 8);
        bench::bare_text_member(reply, ",\"matchType\":", st, 9);
        bench::bare_text_member(reply, ",\"medicalCondition\":", st, 10);
        reply += '}';
    }
    // Readies the statement for the next call. SQLite refuses to bind a parameter on a statement
    // that has been stepped and not reset.
    sqlite3_reset(st);
    reply += ']';
    return reply;
}

void BM_GetAthletes_Bare(benchmark::State& state) {
    // The command's own reply is made once, outside the timing, and passed on with the SQL and the
    // hand-written reader. It comes from a different copy of the same file, so both sides read
    // equal rows.
    auto reply = runner("read-command").run("get_athletes", {{"tournamentId", fixtures().scored_id}});
    bench::bare_read_benchmark(state, fixtures().file("read-bare", fixtures().scored_id), kListAthletes, reply.json,
                               [](sqlite3_stmt* st) { return bare_get_athletes(st, fixtures().scored_id); });
}
BENCHMARK(BM_GetAthletes_Bare)->Unit(benchmark::kMillisecond);

// A page's call: one kept-alive loopback connection, the reply read whole; the first reply must
// be `expected`.
void http_read_benchmark(benchmark::State& state, int port, const std::string& path, const std::string& expected) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    // Turns off the delaying of small packets, which could otherwise add waiting time to a call
    // that has nothing to do with the work measured.
    client.set_tcp_nodelay(true);
    // Encoded once, so the timed calls send a ready text.
    const std::string body = json{{"tournamentId", fixtures().scored_id}}.dump();
    // An untimed call that opens the connection and checks the whole text. If it fails or differs,
    // the benchmark is marked as skipped before the loop starts, and no iteration is run.
    auto first = client.Post(path, body, "application/json");
    if (!first || first->body != expected) state.SkipWithError("the replies differ");
    for (auto _ : state) {
        auto res = client.Post(path, body, "application/json");
        // Only the status is looked at here; comparing some 270 KB of text on every call would add
        // to the time measured.
        if (!res || res->status != 200) state.SkipWithError("the call failed");
        benchmark::DoNotOptimize(res);
    }
}

// get_athletes through the loopback test host: its HTTP transport, the call router and a worker
// thread of the dispatcher.
void BM_GetAthletesHttp_TestHost(benchmark::State& state) {
    // The host serves its own copy, while the expected text is produced in process from the read
    // copy. Equal replies show that the transport passes the command's JSON through unchanged.
    testing::TestHost host(fixtures().dir("host-command"));
    http_read_benchmark(state, host.port(), "/invoke/get_athletes",
                        runner("read-command").run("get_athletes", {{"tournamentId", fixtures().scored_id}}).json);
}
// Most of the work happens on the server's threads, which the CPU time of the calling thread would
// not show, so wall time decides the iteration count. It also adds "/real_time" to the reported
// name, which RatioReporter::time accepts as a suffix.
BENCHMARK(BM_GetAthletesHttp_TestHost)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reply from cpp-httplib's server, its handler running the same SQL on the bare C API.
void BM_GetAthletesHttp_Bare(benchmark::State& state) {
    const std::string& tid = fixtures().scored_id;
    sqlite3* db = bare_open(fixtures().file("host-bare", tid));
    // One prepared statement serves all requests. The server may run handlers on several threads,
    // so the handler holds the mutex for the whole read; two callers stepping the same statement
    // would mix their rows.
    sqlite3_stmt* st = bare_prepare(db, kListAthletes);
    // Runs before the server thread exists, so it can use the statement without the lock.
    const std::string expected = bare_get_athletes(st, tid);
    httplib::Server server;
    std::mutex statement;
    server.Post("/get_athletes", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(statement);
        res.set_content(bare_get_athletes(st, tid), "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    // Bound and listening already: calls wait in the queue until the server takes them.
    std::thread serving([&] { server.listen_after_bind(); });
    http_read_benchmark(state, port, "/get_athletes", expected);
    // Stopping makes listen_after_bind return, which lets the join finish. The join has to come
    // before the statement is finalized and the connection closed, because the handler refers to
    // both, and to the mutex, by reference.
    server.stop();
    serving.join();
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_GetAthletesHttp_Bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- import_athletes ----

std::vector<NewAthlete> import_rows() {
    std::vector<NewAthlete> rows;
    // The number in each name makes all 1,000 differ, so none is skipped as a duplicate. The stray
    // tab and spaces give the whitespace handling of both sides something to do. Ages run from 20
    // to 59: row 41 is aged 21 and female.
    for (int i = 0; i < kImported; ++i)
        rows.push_back(NewAthlete{" Imported\t" + std::to_string(i) + " ", 20 + i % 40, i % 2 ? "female" : "male",
                                  " ตาก ", "บุคคล"});
    return rows;
}

// Opens and closes a connection of its own, so the command side's file can be emptied without
// going through the command core.
void clear_athletes(const std::string& data) {
    sqlite3* db = bare_open(fixtures().file(data, fixtures().empty_id));
    bare_exec(db, "DELETE FROM athletes");
    sqlite3_close_v2(db);
}

void BM_ImportAthletes_Command(benchmark::State& state) {
    auto core = runner("import-command");
    json athletes = json::array();
    for (const auto& r : import_rows())
        athletes.push_back(
            {{"name", r.name}, {"age", r.age}, {"sex", r.sex}, {"province", r.province}, {"matchType", r.match_type}});
    json args = {{"tournamentId", fixtures().empty_id}, {"athletes", athletes}};
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would find all 1,000 names already present and measure
        // skipping instead of inserting. The clock is stopped around it, so the clearing is not
        // counted.
        clear_athletes("import-command");
        state.ResumeTiming();
        auto reply = core.run("import_athletes", args);
        bench::expect_ok(state, reply);
        // An ok reply may still report skipped rows, so the count is checked as well. The test of
        // reply.ok comes first, so that only a successful reply is parsed.
        if (reply.ok && json::parse(reply.json)["added"] != kImported) state.SkipWithError("not all added");
    }
}
BENCHMARK(BM_ImportAthletes_Command)->Unit(benchmark::kMillisecond);

void BM_ImportAthletes_Bare(benchmark::State& state) {
    const std::string& tid = fixtures().empty_id;
    sqlite3* db = bare_open(fixtures().file("import-bare", tid));
    sqlite3_stmt* names_st = bare_prepare(db, "SELECT name FROM athletes WHERE tournament_id = ?1");
    // Parameter 5 appears twice, filling both sex and gender from one binding.
    sqlite3_stmt* insert = bare_prepare(
        db,
        "INSERT INTO athletes (id, tournament_id, name, age, sex, province, match_type, medical_condition, gender, "
        "team) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'ไม่มี', ?5, '')");
    auto rows = import_rows();
    for (auto _ : state) {
        state.PauseTiming();
        bare_exec(db, "DELETE FROM athletes");
        state.ResumeTiming();
        // A deferred transaction takes no lock until its first statement. The name query and all
        // the inserts then share it, so an iteration pays for one commit rather than 1,000.
        bare_exec(db, "BEGIN DEFERRED");
        // The names already stored, in the same collapsed form as the incoming ones. The table has
        // just been emptied, so the query returns no rows here, but it stays in the timed work.
        std::unordered_set<std::string> names;
        bind_text(names_st, 1, tid);
        while (sqlite3_step(names_st) == SQLITE_ROW) names.insert(collapse_whitespace(column_text(names_st, 0)));
        sqlite3_reset(names_st);
        AthleteImportResult result;
        for (const auto& r : rows) {
            std::string n = collapse_whitespace(r.name);
            if (n.empty()) continue;
            if (r.sex != "male" && r.sex != "female") throw std::runtime_error("bad sex");
            // Also catches a repeat within the list being imported, because each inserted name
            // joins the set below. A name that is empty once collapsed was passed over earlier and
            // is not listed as skipped.
            if (names.contains(n)) {
                result.skipped.push_back(std::move(n));
                continue;
            }
            bind_text(insert, 1, new_uuid());
            bind_text(insert, 2, tid);
            bind_text(insert, 3, n);
            sqlite3_bind_int64(insert, 4, r.age);
            bind_text(insert, 5, r.sex);
            bind_text(insert, 6, std::string(trim_whitespace(r.province)));
            bind_text(insert, 7, r.match_type);
            bare_run(db, insert);
            // The name is moved away only after the insert that uses it has run.
            names.insert(std::move(n));
            ++result.added;
        }
        bare_exec(db, "COMMIT");
        benchmark::DoNotOptimize(result);
    }
    sqlite3_finalize(names_st);
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_ImportAthletes_Bare)->Unit(benchmark::kMillisecond);

// ---- save_groups ----

// 200 groups of five over the athletes in file order.
std::vector<GroupInput> group_inputs(const std::vector<std::string>& ids) {
    std::vector<GroupInput> groups(kGroups);
    // Group 13, for example, starts on course B at gate 2 (1 + 13 % 12), is female, is named
    // "Group 14" and takes athletes 65 to 69. Gates stay within 1 to 12, and no athlete appears in
    // two groups, which the placement test would reject.
    for (int g = 0; g < kGroups; ++g) {
        groups[g].start_course = g % 2 ? "B" : "A";
        groups[g].start_gate = 1 + g % 12;
        groups[g].sex = g % 2 ? "female" : "male";
        groups[g].age_division = " open ";
        groups[g].name = "Group " + std::to_string(g + 1);
        for (int m = 0; m < 5; ++m) groups[g].athlete_ids.push_back(ids[static_cast<std::size_t>(g * 5 + m)]);
    }
    return groups;
}

// Reads the ids before any timing, on a connection that is closed again before the benchmark goes
// on.
std::vector<std::string> ids_of(const std::string& data) {
    sqlite3* db = bare_open(fixtures().file(data, fixtures().scored_id));
    auto ids = athlete_ids(db, fixtures().scored_id);
    sqlite3_close_v2(db);
    return ids;
}

void BM_SaveGroups_Command(benchmark::State& state) {
    auto core = runner("groups-command");
    json groups = json::array();
    // The optional fields are dereferenced without a test, which holds because group_inputs sets
    // all three on every group.
    for (const auto& g : group_inputs(ids_of("groups-command")))
        groups.push_back({{"startCourse", g.start_course},
                          {"startGate", g.start_gate},
                          {"sex", *g.sex},
                          {"ageDivision", *g.age_division},
                          {"name", *g.name},
                          {"athleteIds", g.athlete_ids}});
    json args = {{"tournamentId", fixtures().scored_id}, {"matchType", "บุคคล"}, {"groups", groups}};
    for (auto _ : state) {
        auto reply = core.run("save_groups", args);
        bench::expect_ok(state, reply);
    }
}
BENCHMARK(BM_SaveGroups_Command)->Unit(benchmark::kMillisecond);

// Absent text stays absent and blank text becomes absent, so an empty field would be stored as
// NULL and not as an empty string. " open " gives "open".
std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto t = trim_whitespace(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

void BM_SaveGroups_Bare(benchmark::State& state) {
    const std::string& tid = fixtures().scored_id;
    sqlite3* db = bare_open(fixtures().file("groups-bare", tid));
    auto groups = group_inputs(ids_of("groups-bare"));
    sqlite3_stmt* del = bare_prepare(db, "DELETE FROM play_groups WHERE tournament_id = ?1 AND match_type = ?2");
    sqlite3_stmt* group = bare_prepare(
        db,
        "INSERT INTO play_groups (id, tournament_id, match_type, group_number, start_course, start_gate, sex, "
        "age_division, name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    sqlite3_stmt* member =
        bare_prepare(db, "INSERT INTO play_group_members (id, group_id, athlete_id, position) VALUES (?1, ?2, ?3, ?4)");
    const std::string type = "บุคคล";
    for (auto _ : state) {
        // The same tests as the command: placement, then the fields.
        std::unordered_set<std::string_view> placed;
        // The set spans all groups, so an athlete repeated in another group is caught as well as
        // one repeated in the same group. It holds views into the strings of groups, which outlive
        // it and are not changed in the loop.
        for (const auto& g : groups)
            for (const auto& a : g.athlete_ids)
                if (!placed.insert(a).second) throw std::runtime_error("placed twice");
        for (const auto& g : groups)
            if ((g.start_course != "A" && g.start_course != "B") || g.start_gate <= 0) throw std::runtime_error("bad");
        bare_exec(db, "BEGIN DEFERRED");
        // Replaces the groups of this tournament and match type. The first iteration removes the
        // 200 that add_dependents wrote under the same type, later ones the 200 of the iteration
        // before, so every iteration starts from the same number and needs no clearing.
        bind_text(del, 1, tid);
        bind_text(del, 2, type);
        bare_run(db, del);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const auto& g = groups[i];
            // Kept for the whole group, as the member rows below must name it.
            std::string gid = new_uuid();
            bind_text(group, 1, gid);
            bind_text(group, 2, tid);
            bind_text(group, 3, type);
            sqlite3_bind_int64(group, 4, static_cast<std::int64_t>(i + 1));
            bind_text(group, 5, g.start_course);
            sqlite3_bind_int64(group, 6, g.start_gate);
            bind_text(group, 7, *g.sex);
            // Dereferencing the results is valid only because group_inputs gives every group a
            // division and a name that are not blank.
            bind_text(group, 8, *trimmed_or_null(g.age_division));
            bind_text(group, 9, *trimmed_or_null(g.name));
            bare_run(db, group);
            for (std::size_t j = 0; j < g.athlete_ids.size(); ++j) {
                bind_text(member, 1, new_uuid());
                bind_text(member, 2, gid);
                bind_text(member, 3, g.athlete_ids[j]);
                sqlite3_bind_int64(member, 4, static_cast<std::int64_t>(j));
                bare_run(db, member);
            }
        }
        // Commits one delete, 200 groups and 1,000 members together, 1,201 statements in all.
        bare_exec(db, "COMMIT");
    }
    for (auto* st : {del, group, member}) sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_SaveGroups_Bare)->Unit(benchmark::kMillisecond);

// ---- delete_athlete ----
// Each iteration deletes the next athlete of the file; both sides delete the same number.

void BM_DeleteAthlete_Command(benchmark::State& state) {
    auto core = runner("delete-command");
    // The list is read once, before the loop. It is not touched by the deletes, so next simply
    // walks along it and every call finds an athlete that still exists.
    auto ids = ids_of("delete-command");
    std::size_t next = 0;
    for (auto _ : state) {
        auto reply = core.run("delete_athlete", {{"tournamentId", fixtures().scored_id}, {"id", ids[next++]}});
        bench::expect_ok(state, reply);
    }
}
// The count is fixed because the library would otherwise choose its own, which could run past the
// end of the ids. It also makes both sides delete the same athletes from files that shrink alike.
BENCHMARK(BM_DeleteAthlete_Command)->Unit(benchmark::kMillisecond)->Iterations(kDeletes);

void BM_DeleteAthlete_Bare(benchmark::State& state) {
    sqlite3* db = bare_open(fixtures().file("delete-bare", fixtures().scored_id));
    auto ids = athlete_ids(db, fixtures().scored_id);
    sqlite3_stmt* del = bare_prepare(db, "DELETE FROM athletes WHERE id = ?1");
    std::size_t next = 0;
    for (auto _ : state) {
        bind_text(del, 1, ids[next++]);
        // There is no BEGIN around it, so each delete is a transaction of its own and its commit
        // is part of the figure.
        bare_run(db, del);
    }
    sqlite3_finalize(del);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_DeleteAthlete_Bare)->Unit(benchmark::kMillisecond)->Iterations(kDeletes);

// Each command figure beside its bare figure.
void print_ratios(const bench::RatioReporter& ms) {
    ms.print_against_bare("command", "_Command", {"GetAthletes"}, 16, 2.0);
    ms.print_against_bare("test host", "_TestHost", {"GetAthletesHttp"}, 16, 2.0);
    // No budget is given, so the default of 3x applies. The delete figures are reported with an
    // "/iterations:300" suffix and are still found by their plain names.
    ms.print_against_bare("command", "_Command", {"ImportAthletes", "SaveGroups", "DeleteAthlete"}, 16);
}

}  // namespace
}  // namespace tallyrook

// print_ratios is called when the reporter is finalized, after the last benchmark has reported.
// The temporary directory goes later, when the static fixtures are destroyed on leaving main.
int main(int argc, char** argv) { return tallyrook::bench::run_with_ratios(argc, argv, tallyrook::print_ratios); }
