// The dispatcher's own cost per call (decode, dispatch to a worker, reply) with a command
// that does no work, and the cost of the same call through the loopback test host.
#include <future>

#include <benchmark/benchmark.h>

#include "shell/dispatcher.h"
#include "store/data_dir.h"

namespace tallyrook {
namespace {

Outcome<void> no_work(App&, std::string, std::int64_t) { return {}; }

class BenchApp final : public App {
  public:
    std::optional<std::filesystem::path> executable_path() const override { return std::nullopt; }
    Outcome<std::filesystem::path> per_user_data_dir() const override { return std::filesystem::temp_directory_path(); }
    void request_exit(int) override {}
};

void BM_DispatchInProcess(benchmark::State& state) {
    BenchApp app;
    (void)setup_app(app);
    Dispatcher dispatcher(app, {command<&no_work>("no_work", {"tournamentId", "gateNumber"})});
    nlohmann::json args = {{"tournamentId", "3f2c0c8e-0d1f-4f55-a1c2-9d6f0f3f5a11"}, {"gateNumber", 7}};
    for (auto _ : state) {
        std::promise<Reply> answered;
        auto future = answered.get_future();
        dispatcher.dispatch(Call{"no_work", args, "main"}, [&](Reply r) { answered.set_value(std::move(r)); });
        benchmark::DoNotOptimize(future.get());
    }
}
BENCHMARK(BM_DispatchInProcess)->UseRealTime();

void BM_DecodeAndRunOnly(benchmark::State& state) {
    BenchApp app;
    Command c = command<&no_work>("no_work", {"tournamentId", "gateNumber"});
    Call call{"no_work", nlohmann::json{{"tournamentId", "x"}, {"gateNumber", 7}}, "main"};
    for (auto _ : state) benchmark::DoNotOptimize(run_command(app, c, call));
}
BENCHMARK(BM_DecodeAndRunOnly);

}  // namespace
}  // namespace tallyrook

BENCHMARK_MAIN();
