// The dispatcher's own cost per call (decode, hand-over to a worker, reply) with a command
// that does no work, and the cost of a call through the loopback test host, on a kept-alive
// connection and on a new one, beside a bare loopback round trip. Prints each figure and the
// ratios between them.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <thread>

#include "app/setup.h"
#include "core/dispatcher.h"
#include "ratio_reporter.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

Outcome<void> no_work(Host&, std::string, std::int64_t) { return {}; }

const nlohmann::json kArgs = {{"tournamentId", "3f2c0c8e-0d1f-4f55-a1c2-9d6f0f3f5a11"}, {"gateNumber", 7}};

void BM_DecodeAndRun(benchmark::State& state) {
    testing::FakeHost host;
    Command c = command<&no_work>("no_work", {"tournamentId", "gateNumber"});
    Call call{"no_work", kArgs, "main"};
    for (auto _ : state) benchmark::DoNotOptimize(run_command(host, c, call));
}
BENCHMARK(BM_DecodeAndRun);

void BM_DispatchInProcess(benchmark::State& state) {
    testing::FakeHost host;
    (void)setup_app(host);
    Dispatcher dispatcher(host, {command<&no_work>("no_work", {"tournamentId", "gateNumber"})});
    for (auto _ : state) {
        std::promise<Reply> answered;
        auto future = answered.get_future();
        dispatcher.dispatch(Call{"no_work", kArgs, "main"}, [&](Reply r) { answered.set_value(std::move(r)); });
        benchmark::DoNotOptimize(future.get());
    }
}
BENCHMARK(BM_DispatchInProcess)->UseRealTime();

// Cost per call when many calls are in flight, as when a page loads its data: a batch is
// dispatched at once and the time to the last reply is shared out over the batch.
void BM_DispatchBatch(benchmark::State& state) {
    testing::FakeHost host;
    (void)setup_app(host);
    Dispatcher dispatcher(host, {command<&no_work>("no_work", {"tournamentId", "gateNumber"})});
    constexpr int kBatch = 1000;
    for (auto _ : state) {
        std::atomic<int> left = kBatch;
        std::promise<void> all_done;
        for (int i = 0; i < kBatch; ++i)
            dispatcher.dispatch(Call{"no_work", kArgs, "main"}, [&](Reply) {
                if (--left == 0) all_done.set_value();
            });
        all_done.get_future().wait();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_DispatchBatch)->UseRealTime();

// The cheapest real command, which only makes sure the tournaments folder exists, through the
// test host: every call on one kept-alive connection, as a page sends its calls.
void BM_ThroughTestHost(benchmark::State& state) {
    testing::TempDir dir;
    testing::TestHost host(dir.path());
    httplib::Client client("127.0.0.1", host.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto res = client.Post("/invoke/initialize_database", "{}", "application/json");
        if (!res || res->status != 200) state.SkipWithError("test host call failed");
    }
}
BENCHMARK(BM_ThroughTestHost)->UseRealTime();

// The same, each call on a connection of its own.
void BM_ThroughTestHostNewConnection(benchmark::State& state) {
    testing::TempDir dir;
    testing::TestHost host(dir.path());
    for (auto _ : state) {
        httplib::Client client("127.0.0.1", host.port());
        auto res = client.Post("/invoke/initialize_database", "{}", "application/json");
        if (!res || res->status != 200) state.SkipWithError("test host call failed");
    }
}
BENCHMARK(BM_ThroughTestHostNewConnection)->UseRealTime();

// The floor of a call over loopback TCP: one byte to a thread that sends it back.
void BM_LoopbackRoundTrip(benchmark::State& state) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("no loopback socket");
        return;
    }
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        state.SkipWithError("no loopback connection");
        return;
    }
    int server = ::accept(listener, nullptr, nullptr);
    int yes = 1;
    for (int fd : {client, server}) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::thread echo([server] {
        char byte;
        while (::recv(server, &byte, 1, 0) == 1) ::send(server, &byte, 1, MSG_NOSIGNAL);
    });
    char byte = 'x';
    for (auto _ : state) {
        if (::send(client, &byte, 1, MSG_NOSIGNAL) != 1 || ::recv(client, &byte, 1, 0) != 1)
            state.SkipWithError("loopback round trip failed");
    }
    ::shutdown(client, SHUT_RDWR);
    echo.join();
    for (int fd : {client, server, listener}) ::close(fd);
}
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime();

void BM_InitializeDatabaseInProcess(benchmark::State& state) {
    testing::TempDir dir;
    testing::FakeHost host;
    host.per_user = dir.path();
    (void)setup_app(host);
    for (auto _ : state) benchmark::DoNotOptimize(testing::invoke(host, "initialize_database"));
}
BENCHMARK(BM_InitializeDatabaseInProcess);

// The ratios between the figures, in nanoseconds per call.
void print_ratios(const bench::RatioReporter& ns) {
    double dispatch = ns.time("BM_DispatchInProcess/real_time"), decode = ns.time("BM_DecodeAndRun");
    double host = ns.time("BM_ThroughTestHost/real_time"), work = ns.time("BM_InitializeDatabaseInProcess");
    double fresh = ns.time("BM_ThroughTestHostNewConnection/real_time"), trip = ns.time("BM_LoopbackRoundTrip/real_time");
    double batch = ns.time("BM_DispatchBatch/real_time") / 1000;
    if (batch > 0)
        std::printf("dispatcher cost per call, 1000 in flight: %.2f us (%.2f of the 20 us budget)\n", batch / 1000,
                    batch / 20000);
    if (dispatch > 0)
        std::printf("one call alone, dispatch to reply: %.1f us (%.2f of the 20 us budget); decode+run %.3f of it\n",
                    dispatch / 1000, dispatch / 20000, decode / dispatch);
    if (host > 0 && work > 0) std::printf("test host call / same command in process: %.1fx\n", host / work);
    if (host > 0 && work > 0 && trip > 0) {
        double ratio = host / (work + trip);
        std::printf("kept-alive call %.1f us / (call in process %.1f us + loopback round trip %.1f us): %.2fx "
                    "(%s the 2x budget)\n",
                    host / 1000, work / 1000, trip / 1000, ratio, ratio <= 2 ? "within" : "OVER");
    }
    if (host > 0 && fresh > 0)
        std::printf("kept-alive call / call on a new connection: %.2fx (%.1f us / %.1f us)\n", host / fresh,
                    host / 1000, fresh / 1000);
}

}  // namespace
}  // namespace tallyrook

int main(int argc, char** argv) { return tallyrook::bench::run_with_ratios(argc, argv, tallyrook::print_ratios); }
