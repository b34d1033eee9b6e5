#pragma once

// Generated tournament files for the benchmarks (store, registration, scoring, prizes).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "core/command.h"
#include "core/host.h"

namespace tallyrook::bench {

// An host whose per-user data folder is `data`, with its state (an empty connection cache)
// registered; a benchmark that wants every file opened again registers a fresh state.
class BenchApp final : public Host {
  public:
    explicit BenchApp(std::filesystem::path data) : data_(std::move(data)) {
        register_state(std::make_unique<AppState>());
    }
    std::optional<std::filesystem::path> executable_path() const override { return std::nullopt; }
    Outcome<std::filesystem::path> per_user_data_dir() const override { return data_; }
    void request_exit(int) override {}

  private:
    std::filesystem::path data_;
};

// Runs the commands of one table as the dispatcher's worker does (arguments decoded, body run
// under the connection lock, reply written), on a host over `data`.
class CommandRunner {
  public:
    CommandRunner(std::filesystem::path data, std::vector<Command> table)
        : app_(std::move(data)), table_(std::move(table)) {}
    Reply run(std::string_view name, const nlohmann::json& args);

  private:
    BenchApp app_;
    std::vector<Command> table_;
};

// Marks the run when a command failed; its figures do not count.
inline void expect_ok(benchmark::State& state, const Reply& reply) {
    if (!reply.ok) state.SkipWithError(reply.json.c_str());
}

// The command side of a read benchmark: the same call again and again, the reply text included.
inline void command_read_benchmark(benchmark::State& state, CommandRunner core, std::string_view name,
                                   const nlohmann::json& args) {
    for (auto _ : state) {
        auto reply = core.run(name, args);
        expect_ok(state, reply);
        benchmark::DoNotOptimize(reply);
    }
}

struct ScoredTournament {
    int athletes = 1000;
    int match_days = 3;
    int gates_per_course = 12;  // every card holds this many gates on course A and on course B
};

// Writes `<id>.db` into `tournaments_dir`: a current tournament file with one tournament row,
// its athletes (alternately male and female), one match-date row per day and a full
// individual score card per athlete and day. Answers the tournament id.
std::string write_scored_tournament(const std::filesystem::path& tournaments_dir, const ScoredTournament& shape = {});

// Writes `count` current tournament files with one tournament row each (names and dates
// varied so the listing has to sort them).
void write_tournament_files(const std::filesystem::path& tournaments_dir, int count);

}  // namespace tallyrook::bench
