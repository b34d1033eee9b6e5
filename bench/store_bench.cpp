// The tournament store against the bare SQLite C API doing the same work in the same run:
// - list_tournaments over 200 tournament files, cold (every file opened and brought up to
//   date) and cached (connections kept);
// - a full read of every score card with its gates (cards by date, gates by course and gate
//   number, as get_match_results reads them) of 1,000 athletes over three match days;
// - a backup of that tournament to a file of another folder: the bare side copies the database
//   into memory with SQLite's backup, writes it to a temporary file in one write, flushes it to
//   disk and renames it over the target, as the store does.
// Prints each store figure beside its bare figure with the ratio; the budget is 3x.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "bare_sqlite.h"
#include "fixtures.h"
#include "model/records.h"
#include "ratio_reporter.h"
#include "store/connection_cache.h"
#include "store/tournament_db.h"
#include "store/tournament_files.h"
#include "store/tournaments.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;

using bench::bare_exec;
using bench::bare_open;
using bench::BenchApp;
using bench::column_optional;
using bench::column_text;

// Two data directories, made once per run and removed at exit: one with 200 tournament
// files, one with the scored tournament.
struct Fixtures {
    fs::path root;
    fs::path listing;
    fs::path scored;
    // Serves both as the database's file name without .db and as the tournament id bound into the
    // card query.
    std::string scored_id;

    Fixtures() {
        std::random_device rd;
        root = fs::temp_directory_path() / ("tallyrook-bench-" + std::to_string(rd()));
        // The two data sets stay in separate folders so that the listing finds exactly 200 files,
        // the count the store benchmarks check.
        listing = root / "listing";
        scored = root / "scored";
        bench::write_tournament_files(listing / "tournaments", 200);
        scored_id = bench::write_scored_tournament(scored / "tournaments");
    }
    ~Fixtures() {
        // With an error_code a failed removal is ignored instead of throwing from the destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixtures& fixtures() {
    // Made on the first call and shared by all benchmarks, so the costly files are written once;
    // the destructor removes them at normal exit.
    static Fixtures f;
    return f;
}

// ---- bare C API ----

// What opening a tournament file must do after bare_open (which turns foreign keys on),
// written by hand: the same CREATE batch, one table_info read per table to check its columns, the statements every open
// runs, the same index batch.
void bare_bring_up_to_date(sqlite3* db) {
    // The order matters: tables must exist before their columns are read and their rows updated,
    // and the indexes come last.
    bare_exec(db, kCreateTablesSql);
    for (const char* table :
         {"tournaments", "athletes", "prize_config", "practice_rounds", "match_results", "play_groups", "prizes"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    // The WHERE clauses limit the updates to rows that need them. A gate with 1 stroke and flag 0
    // is set to 1, while one with 3 strokes and flag 0 is left alone. IS NOT also catches a NULL
    // flag, which a plain <> would miss.
    bare_exec(db,
              "SELECT COUNT(*) FROM pragma_table_info('match_results') WHERE name = 'event';"
              "UPDATE athletes SET sex = gender WHERE sex IS NULL;"
              "UPDATE prize_config SET registration_fee_total = 0 WHERE registration_fee_total IS NULL;"
              "UPDATE prize_config SET athlete_count = 0 WHERE athlete_count IS NULL;"
              "UPDATE prize_config SET fee_per_person = 0 WHERE fee_per_person IS NULL;"
              "SELECT COUNT(*) FROM athletes WHERE tournament_id IS NULL;"
              "SELECT COUNT(*) FROM practice_rounds WHERE tournament_id IS NULL;"
              "SELECT COUNT(*) FROM match_results WHERE tournament_id IS NULL;"
              "SELECT COUNT(*) FROM prize_config WHERE tournament_id IS NULL;"
              "UPDATE prize_buckets SET label = 'รางวัล' WHERE label = 'โบนัส Top 5';"
              "DROP TABLE IF EXISTS group_members;"
              "UPDATE gate_scores SET gate_in_one = (strokes = 1) WHERE gate_in_one IS NOT (strokes = 1);"
              "INSERT OR IGNORE INTO match_dates (id, tournament_id, match_date) SELECT lower(hex(randomblob(16))), "
              "tournament_id, match_date FROM match_results WHERE tournament_id IN (SELECT id FROM tournaments);");
    bare_exec(db, kCreateIndexesSql);
}

// Takes the row with the lowest rowid, so a file yields at most one tournament. COALESCE fills the
// courses and the format, which are then read as plain texts; date and venue may stay NULL and are
// read as optionals.
constexpr const char* kFirstRow =
    "SELECT id, name, event_date, venue, COALESCE(start_course_male, 'A'), COALESCE(start_course_female, 'A'), "
    "COALESCE(format, 'hat') FROM tournaments ORDER BY rowid LIMIT 1";

// A plain pair of handles without a destructor, so copying it into the map is harmless, but the
// handles must be released through close_all.
struct BareFile {
    sqlite3* db = nullptr;
    sqlite3_stmt* first_row = nullptr;
};

// The bare listing: walk the folder, open (and bring up to date) files not yet open, read
// each first row, sort the same way.
std::vector<Tournament> bare_list(const fs::path& dir, std::map<std::string, BareFile>& open) {
    std::vector<Tournament> list;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // Passes over SQLite's side files in the same folder, such as a name ending in .db-wal or
        // .db-journal.
        if (!name.ends_with(".db")) continue;
        std::string stem = name.substr(0, name.size() - 3);
        auto found = open.find(stem);
        // Only a file not yet in the map is opened, so an empty map gives the cold case and a
        // filled one the cached case. The statement is prepared after the tables are brought up to
        // date, as it names their columns.
        if (found == open.end()) {
            BareFile f;
            f.db = bare_open(entry.path());
            bare_bring_up_to_date(f.db);
            sqlite3_prepare_v2(f.db, kFirstRow, -1, &f.first_row, nullptr);
            found = open.emplace(stem, f).first;
        }
        sqlite3_stmt* st = found->second.first_row;
        // A file whose tournaments table is empty adds nothing to the list, though its connection
        // stays in the map.
        if (sqlite3_step(st) == SQLITE_ROW) {
            Tournament t;
            t.id = column_text(st, 0);
            t.name = column_text(st, 1);
            t.event_date = column_optional(st, 2);
            t.venue = column_optional(st, 3);
            t.start_course_male = column_text(st, 4);
            t.start_course_female = column_text(st, 5);
            t.format = column_text(st, 6);
            list.push_back(std::move(t));
        }
        // Rewinds the statement so the next listing reads the row afresh, and ends the read that
        // the single step left open.
        sqlite3_reset(st);
    }
    // Directory order is unspecified, so the list is sorted: dated tournaments before undated
    // ones, later dates first, then names ascending. Dates compare as text, so 2024-05-01 comes
    // before 2024-03-01. Entries equal in both keep the order in which they were found.
    std::stable_sort(list.begin(), list.end(), [](const Tournament& a, const Tournament& b) {
        if (a.event_date.has_value() != b.event_date.has_value()) return a.event_date.has_value();
        if (a.event_date && *a.event_date != *b.event_date) return *a.event_date > *b.event_date;
        return a.name < b.name;
    });
    return list;
}

void close_all(std::map<std::string, BareFile>& open) {
    for (auto& [id, f] : open) {
        // The statement goes before its connection; sqlite3_close_v2 would otherwise keep the
        // connection alive until its last statement is finalized.
        sqlite3_finalize(f.first_row);
        sqlite3_close_v2(f.db);
    }
    // Emptying the map drops the dead handles and makes the next bare_list open the files again.
    open.clear();
}

// ---- listing ----

void BM_ListTournaments_Cold_Store(benchmark::State& state) {
    BenchApp host(fixtures().listing);
    for (auto _ : state) {
        state.PauseTiming();
        host.register_state(std::make_unique<AppState>());  // an empty cache: every file is opened again
        state.ResumeTiming();
        auto list = list_tournaments(host);
        // An error and a wrong count both fail the benchmark, so a listing that missed files
        // cannot pass as a fast one.
        if (!list || list->size() != 200) state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ListTournaments_Cold_Store)->Unit(benchmark::kMillisecond);

void BM_ListTournaments_Cold_Bare(benchmark::State& state) {
    std::map<std::string, BareFile> open;
    for (auto _ : state) {
        state.PauseTiming();
        // Closes what the previous pass opened while the clock is stopped, so only opening and
        // reading are measured.
        close_all(open);
        state.ResumeTiming();
        auto list = bare_list(fixtures().listing / "tournaments", open);
        benchmark::DoNotOptimize(list);
    }
    // The last pass leaves its 200 connections open, since closing happens at the start of a pass;
    // this releases them.
    close_all(open);
}
BENCHMARK(BM_ListTournaments_Cold_Bare)->Unit(benchmark::kMillisecond);

void BM_ListTournaments_Cached_Store(benchmark::State& state) {
    // The host lives for the whole benchmark, and the listing just before the loop opens the files
    // untimed, so the timed passes find the connections kept.
    BenchApp host(fixtures().listing);
    (void)list_tournaments(host);
    for (auto _ : state) {
        auto list = list_tournaments(host);
        if (!list || list->size() != 200) state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_ListTournaments_Cached_Store)->Unit(benchmark::kMillisecond);

void BM_ListTournaments_Cached_Bare(benchmark::State& state) {
    std::map<std::string, BareFile> open;
    // Fills the map outside the timed loop; each later pass only walks the folder, steps the kept
    // statements and sorts.
    bare_list(fixtures().listing / "tournaments", open);
    for (auto _ : state) {
        auto list = bare_list(fixtures().listing / "tournaments", open);
        benchmark::DoNotOptimize(list);
    }
    close_all(open);
}
BENCHMARK(BM_ListTournaments_Cached_Bare)->Unit(benchmark::kMillisecond);

// ---- every card with its gates ----

constexpr const char* kCards =
    "SELECT id, athlete_id, match_date, event, team_id FROM match_results WHERE tournament_id = ?1 ORDER BY match_date";
// Runs once per card with that card's id bound, so both readers issue one gate query for each card
// they found.
constexpr const char* kGates =
    "SELECT gate_number, course, strokes, gate_in_one FROM gate_scores WHERE match_result_id = ?1 "
    "ORDER BY course, gate_number";

// Shared by both readers so that they sum alike. For example, gates of 2 and 3 strokes on course A
// and 4 on B give totals of 5 and 4. A gate of another course counts towards neither.
void add_to_totals(MatchResult& card, const GateScore& gate) {
    if (gate.course == "A") card.course_a_total += gate.strokes;
    if (gate.course == "B") card.course_b_total += gate.strokes;
}

Outcome<std::vector<MatchResult>> read_cards_store(Host& host, const std::string& tournament_id) {
    // The lock on the connection cache is held until the function returns, since conn is obtained
    // from that cache and used throughout.
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    auto conn = get_connection(host, *cache, tournament_id);
    if (!conn) return conn.failure();
    std::vector<MatchResult> cards;
    {
        // The surrounding block ends this statement's use before the gate queries start. The cards
        // are collected in full first, so the two queries are not interleaved.
        auto st = (*conn)->cached(kCards);
        if (!st) return st.failure();
        if (auto b = st->bind(tournament_id); !b) return b.failure();
        auto read = st->each_row([&]() -> Outcome<void> {
            MatchResult card;
            card.tournament_id = tournament_id;
            auto id = st->text(0);
            auto athlete = st->text(1);
            auto date = st->text(2);
            auto event = st->text(3);
            auto team = st->optional_text(4);
            // All five columns are checked before any is dereferenced. One unreadable column fails
            // the whole read instead of leaving a gap in the cards.
            if (!id || !athlete || !date || !event || !team) return fail("bad card row");
            card.id = std::move(*id);
            card.athlete_id = std::move(*athlete);
            card.match_date = std::move(*date);
            card.event = std::move(*event);
            card.team_id = std::move(*team);
            cards.push_back(std::move(card));
            return {};
        });
        if (!read) return read.failure();
    }
    for (auto& card : cards) {
        // Asks for the statement by its SQL text for each card, where the bare reader holds one
        // prepared handle; that lookup is part of the store's measured cost.
        auto st = (*conn)->cached(kGates);
        if (!st) return st.failure();
        if (auto b = st->bind(card.id); !b) return b.failure();
        auto read = st->each_row([&]() -> Outcome<void> {
            GateScore gate;
            auto number = st->integer(0);
            auto course = st->text(1);
            auto strokes = st->integer(2);
            auto in_one = st->boolean(3);
            if (!number || !course || !strokes || !in_one) return fail("bad gate row");
            gate.gate_number = *number;
            gate.course = std::move(*course);
            gate.strokes = *strokes;
            gate.gate_in_one = *in_one;
            add_to_totals(card, gate);
            card.gates.push_back(std::move(gate));
            return {};
        });
        if (!read) return read.failure();
        // Set once the card's gates are all in, as both course totals grow during the read.
        card.total = card.course_a_total + card.course_b_total;
    }
    return cards;
}

// Borrows both prepared statements from the caller and leaves them reset, so they can be used
// again in the next pass without preparing them anew.
std::vector<MatchResult> read_cards_bare(sqlite3_stmt* cards_st, sqlite3_stmt* gates_st, const std::string& tid) {
    std::vector<MatchResult> cards;
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not depend
    // on how long the string lives.
    sqlite3_bind_text(cards_st, 1, tid.data(), static_cast<int>(tid.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(cards_st) == SQLITE_ROW) {
        MatchResult card;
        card.tournament_id = tid;
        card.id = column_text(cards_st, 0);
        card.athlete_id = column_text(cards_st, 1);
        card.match_date = column_text(cards_st, 2);
        card.event = column_text(cards_st, 3);
        card.team_id = column_optional(cards_st, 4);
        cards.push_back(std::move(card));
    }
    sqlite3_reset(cards_st);
    for (auto& card : cards) {
        sqlite3_bind_text(gates_st, 1, card.id.data(), static_cast<int>(card.id.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(gates_st) == SQLITE_ROW) {
            GateScore gate;
            gate.gate_number = sqlite3_column_int64(gates_st, 0);
            gate.course = column_text(gates_st, 1);
            gate.strokes = sqlite3_column_int64(gates_st, 2);
            gate.gate_in_one = sqlite3_column_int64(gates_st, 3) != 0;
            add_to_totals(card, gate);
            card.gates.push_back(std::move(gate));
        }
        // Needed before the next card's id is bound: SQLite refuses to bind to a statement that
        // has been stepped and not reset.
        sqlite3_reset(gates_st);
        card.total = card.course_a_total + card.course_b_total;
    }
    return cards;
}

void BM_ReadAllCards_Store(benchmark::State& state) {
    BenchApp host(fixtures().scored);
    std::size_t gates = 0;
    for (auto _ : state) {
        auto cards = read_cards_store(host, fixtures().scored_id);
        if (!cards) {
            state.SkipWithError(cards.error().c_str());
            break;
        }
        // Starts again at zero in each pass, so the reported counter is the number of gates in one
        // full read, not a sum over the passes.
        gates = 0;
        for (const auto& c : *cards) gates += c.gates.size();
        benchmark::DoNotOptimize(cards);
    }
    state.counters["gate_rows"] = static_cast<double>(gates);
}
BENCHMARK(BM_ReadAllCards_Store)->Unit(benchmark::kMillisecond);

void BM_ReadAllCards_Bare(benchmark::State& state) {
    // Opening and preparing stay outside the loop, so the timed part is only binding, stepping and
    // building the cards.
    sqlite3* db = bare_open(fixtures().scored / "tournaments" / (fixtures().scored_id + ".db"));
    sqlite3_stmt* cards_st = nullptr;
    sqlite3_stmt* gates_st = nullptr;
    sqlite3_prepare_v2(db, kCards, -1, &cards_st, nullptr);
    sqlite3_prepare_v2(db, kGates, -1, &gates_st, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(read_cards_bare(cards_st, gates_st, fixtures().scored_id));
    // Both statements are finalized before the connection closes, so the close takes effect at
    // once.
    sqlite3_finalize(cards_st);
    sqlite3_finalize(gates_st);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_ReadAllCards_Bare)->Unit(benchmark::kMillisecond);

// ---- backup ----

fs::path backup_target() {
    // Both backups go to the same file in a folder apart from the source. Creating a folder that
    // already exists is no error, so each benchmark can call this.
    fs::path dir = fixtures().root / "backups";
    fs::create_directories(dir);
    return dir / "backup.db";
}

void BM_Backup_Store(benchmark::State& state) {
    BenchApp host(fixtures().scored);
    const std::string target = backup_target().string();
    for (auto _ : state) {
        auto done = backup_database(host, fixtures().scored_id, target);
        // Stops at the first failed backup and reports the store's own error text.
        if (!done) {
            state.SkipWithError(done.error().c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(target));
}
BENCHMARK(BM_Backup_Store)->Unit(benchmark::kMillisecond);

void BM_Backup_Bare(benchmark::State& state) {
    const fs::path source = fixtures().scored / "tournaments" / (fixtures().scored_id + ".db");
    const fs::path target = backup_target();
    // Lies beside the target so that the rename stays within one file system and swaps the file in
    // one step.
    const fs::path temp = target.string() + ".tmp-1";
    for (auto _ : state) {
        sqlite3* from = nullptr;
        sqlite3* memory = nullptr;
        sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
        // The memdb file system keeps the database in memory. A name without a leading slash is
        // private to its connection, so each pass starts with an empty database.
        sqlite3_open_v2("file:bare?vfs=memdb", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                        nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(memory, "main", from, "main");
        // A page count of -1 copies all remaining pages in a single step.
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        sqlite3_int64 size = 0;
        // With NOCOPY the pointer refers to the memory database's own buffer, not to a new
        // allocation. It must not be freed here, and the connection has to stay open until the
        // write is done.
        unsigned char* bytes = sqlite3_serialize(memory, "main", &size, SQLITE_SERIALIZE_NOCOPY);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The flush runs only after a complete write; a short write or a failed flush leaves
        // written false.
        bool written = ::write(fd, bytes, static_cast<std::size_t>(size)) == size && ::fsync(fd) == 0;
        ::close(fd);
        // The short circuit skips the rename after a failure, so an earlier backup under the
        // target name is kept.
        written = written && ::rename(temp.c_str(), target.c_str()) == 0;
        // Flushing the folder makes the rename itself durable; flushing the file covered only its
        // contents.
        int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        written = written && ::fsync(dir) == 0;
        ::close(dir);
        sqlite3_close_v2(memory);
        sqlite3_close_v2(from);
        // Checked after both connections and descriptors are closed, so leaving the loop here
        // holds nothing open.
        if (!written) {
            state.SkipWithError("bare backup failed");
            break;
        }
    }
}
BENCHMARK(BM_Backup_Bare)->Unit(benchmark::kMillisecond);

// Each store figure beside its bare figure.
void print_ratios(const bench::RatioReporter& ms) {
    // These names must match the benchmark functions without BM_ and the side's ending:
    // BM_Backup_Store is set beside BM_Backup_Bare.
    ms.print_against_bare("store", "_Store",
                          {"ListTournaments_Cold", "ListTournaments_Cached", "ReadAllCards", "Backup"}, 24);
}

}  // namespace
}  // namespace tallyrook

int main(int argc, char** argv) { return tallyrook::bench::run_with_ratios(argc, argv, tallyrook::print_ratios); }
