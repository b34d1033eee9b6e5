#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "core/call_texts.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

using nlohmann::json;

std::atomic<int> body_runs = 0;

Outcome<std::string> echo(Host&, std::string name, std::int64_t age, std::optional<std::string> note) {
    ++body_runs;
    return name + ":" + std::to_string(age) + ":" + note.value_or("none");
}

Outcome<void> nothing(Host&) { return {}; }

Outcome<std::string> hold_connections_and_throw(Host& host) {
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    throw std::runtime_error("boom");
}

Outcome<std::string> touch_connections(Host& host) {
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    return std::string("ok");
}

Outcome<std::string> touch_pending_update(Host& host) {
    auto pending = host.state()->pending_update.lock();
    if (!pending) return pending.failure();
    return std::string("ok");
}

Outcome<std::string> broken_text(Host&) { return std::string("bad \xFF byte"); }

using namespace std::chrono_literals;

// Bounds of the end far shorter than the program's, yet far apart from each other and from what
// the commands here take: a read is given 200 ms, a change 30 s, and `slow` takes 1 s. How long
// an end waited then tells which bound it kept, and the bound of changes is one that only an end
// that waits for the wrong thing reaches, also on a busy machine.
constexpr Dispatcher::EndBounds kBounds{.reads = 200ms, .changes = 30000ms};
constexpr auto kSlowMs = 1000ms;

// A command that takes its time, as a save waiting for a busy tournament file does: longer than
// a read is waited for, shorter than a change is.
std::atomic<int> slow_ends = 0;
Outcome<void> slow(Host&) {
    std::this_thread::sleep_for(kSlowMs);
    ++slow_ends;
    return {};
}

// Holds the commands that wait at it until the test opens it.
class Gate {
  public:
    void wait() {
        std::unique_lock hold(mutex_);
        opened_.wait(hold, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard hold(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// A command that opens a file on a share that never answers, until the test lets it go.
Gate share_answers;
Outcome<void> hung(Host&) {
    share_answers.wait();
    return {};
}

// A read of a file that never answers.
Gate never;
Outcome<void> hung_read(Host&) {
    never.wait();
    return {};
}

// A save that gets no answer from its file.
Gate stuck_save_answers;
Outcome<void> stuck_save(Host&) {
    stuck_save_answers.wait();
    return {};
}

// A command that reads a picked file until `read_done` opens, then changes something until
// `change_done` opens.
Gate read_done, change_done;
std::atomic<bool> changing = false, changed = false;
Outcome<void> read_then_change(Host&) {
    read_done.wait();
    begin_changes();
    changing = true;
    change_done.wait();
    changed = true;
    return {};
}

// A command on the worker pool that holds its worker until the test lets the workers go.
Gate workers_free;
std::atomic<unsigned> workers_held = 0;
Outcome<void> hold_worker(Host&) {
    ++workers_held;
    workers_free.wait();
    return {};
}

std::vector<Command> test_table() {
    return {
        command<&echo>("echo", {"name", "age", "note"}),
        command<&nothing>("nothing"),
        command<&hold_connections_and_throw>("crash"),
        command<&touch_connections>("touch_connections"),
        command<&touch_pending_update>("touch_pending_update"),
        command<&broken_text>("broken_text"),
        command<&slow>("slow"),
        on_own_thread(command<&hung>("hung")),
        reads_only(on_own_thread(command<&hung_read>("hung_read"))),
        on_own_thread(command<&stuck_save>("stuck_save")),
        reads_then_changes(on_own_thread(command<&read_then_change>("read_then_change"))),
        command<&hold_worker>("hold_worker"),
    };
}

class DispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { host.register_state(std::make_unique<AppState>()); }

    Reply call(std::string name, std::variant<json, Bytes> body) {
        auto answered = std::make_shared<std::promise<Reply>>();
        auto future = answered->get_future();
        const std::string what = "the reply to " + name;
        bool taken = dispatcher.dispatch(Call{std::move(name), std::move(body), "main"},
                                         [answered](Reply r) { answered->set_value(std::move(r)); });
        if (!taken) return Reply{false, "not dispatched"};
        return testing::within_bound(future, what);
    }

    testing::FakeHost host;
    Dispatcher dispatcher{host, test_table()};
};

TEST_F(DispatcherTest, names_match_byte_for_byte) {
    for (const char* name : {"Echo", "echo ", "ech", "echoo", ""})
        EXPECT_FALSE(dispatcher.dispatch(Call{name, json::object(), "main"}, [](Reply) { FAIL(); })) << name;
    EXPECT_EQ(not_found_text("get_athletes "), "Command get_athletes  not found");
}

TEST_F(DispatcherTest, arguments_decode_by_key_with_the_bridge_texts) {
    struct Case {
        json body;
        bool ok;
        std::string reply;
    };
    const Case cases[] = {
        {{{"name", "Ann"}, {"age", 30}}, true, R"("Ann:30:none")"},
        {{{"name", "Ann"}, {"age", 30}, {"note", nullptr}, {"extra", {1, 2}}}, true, R"("Ann:30:none")"},
        {{{"name", "Ann"}, {"age", 30}, {"note", "x"}}, true, R"("Ann:30:x")"},
        {json::object(), false, R"("invalid args `name` for command `echo`: command echo missing required key name")"},
        {{{"age", "x"}}, false, R"("invalid args `name` for command `echo`: command echo missing required key name")"},
        {{{"name", "Ann"}}, false, R"("invalid args `age` for command `echo`: command echo missing required key age")"},
        {{{"name", nullptr}, {"age", 1}},
         false,
         R"("invalid args `name` for command `echo`: invalid type: null, expected a string")"},
        {{{"name", "Ann"}, {"age", 2.5}},
         false,
         R"("invalid args `age` for command `echo`: invalid type: floating point `2.5`, expected i64")"},
        {{{"name", "Ann"}, {"age", 1}, {"note", 7}},
         false,
         R"("invalid args `note` for command `echo`: invalid type: integer `7`, expected a string")"},
        {json::array({"Ann", 30}), false,
         R"("invalid args `name` for command `echo`: command echo missing required key name")"},
    };
    for (const auto& c : cases) {
        Reply r = call("echo", c.body);
        EXPECT_EQ(r.ok, c.ok) << c.body;
        EXPECT_EQ(r.json, c.reply) << c.body;
    }
}

TEST_F(DispatcherTest, failed_decoding_never_runs_the_body) {
    int before = body_runs;
    EXPECT_FALSE(call("echo", json{{"name", 1}}).ok);
    Reply bytes = call("echo", Bytes{1, 2, 3});
    EXPECT_EQ(bytes.json,
              R"("invalid args `name` for command `echo`: command echo expected a value for key name but the IPC call )"
              R"(used a bytes payload")");
    EXPECT_EQ(body_runs, before);
}

TEST_F(DispatcherTest, a_command_without_value_answers_null) {
    Reply r = call("nothing", json::object());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.json, "null");
}

TEST_F(DispatcherTest, abnormal_end_replies_once_and_marks_only_the_held_lock) {
    Reply crashed = call("crash", json::object());
    EXPECT_FALSE(crashed.ok);
    EXPECT_NE(crashed.json.find("boom"), std::string::npos);
    EXPECT_EQ(call("touch_connections", json::object()).json, R"("poisoned lock: another task failed inside")");
    EXPECT_EQ(call("touch_pending_update", json::object()).json, R"("ok")");
    EXPECT_TRUE(host.state()->connections.marked());
    EXPECT_FALSE(host.state()->pending_update.marked());
}

TEST_F(DispatcherTest, invalid_utf8_in_a_reply_is_replaced) {
    EXPECT_EQ(call("broken_text", json::object()).json, "\"bad \xEF\xBF\xBD byte\"");
}

TEST_F(DispatcherTest, many_calls_at_once_each_get_one_reply) {
    constexpr int kCalls = 1000;
    std::mutex m;
    std::condition_variable done;
    std::vector<int> replies(kCalls, 0);
    int answered = 0;
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(
            dispatcher.dispatch(Call{"echo", json{{"name", std::to_string(i)}, {"age", i}}, "main"}, [&, i](Reply r) {
                std::lock_guard<std::mutex> hold(m);
                EXPECT_EQ(r.json, "\"" + std::to_string(i) + ":" + std::to_string(i) + ":none\"");
                ++replies[i];
                ++answered;
                done.notify_all();
            }));
    }
    std::unique_lock<std::mutex> hold(m);
    ASSERT_TRUE(done.wait_for(hold, testing::kHangBound, [&] { return answered == kCalls; }))
        << answered << " of " << kCalls << " calls answered";
    for (int count : replies) EXPECT_EQ(count, 1);
}

// How long the end waited, when it returned, and what it answered.
struct Waited {
    bool all_ended;
    std::chrono::milliseconds took;
    std::chrono::steady_clock::time_point returned;
};
Waited wait_at_end(Dispatcher& dispatcher, Dispatcher::EndBounds bounds) {
    auto start = std::chrono::steady_clock::now();
    bool all_ended = dispatcher.wait_at_end(bounds);
    auto returned = std::chrono::steady_clock::now();
    return {all_ended, std::chrono::duration_cast<std::chrono::milliseconds>(returned - start), returned};
}

TEST_F(DispatcherTest, the_end_lets_every_running_command_end_and_reply) {
    std::atomic<int> replies = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dispatcher.dispatch(Call{"slow", json::object(), "main"}, [&](Reply) { ++replies; }));
    // A change that outlasts the bound of reads is waited for.
    EXPECT_TRUE(wait_at_end(dispatcher, kBounds).all_ended);
    EXPECT_EQ(slow_ends, 3);
    EXPECT_EQ(replies, 3);
    // Nothing running: the end goes at once, and does not wait out a bound.
    auto idle = wait_at_end(dispatcher, {.reads = kBounds.changes, .changes = kBounds.changes});
    EXPECT_TRUE(idle.all_ended);
    EXPECT_LT(idle.took, kBounds.changes);
}

TEST_F(DispatcherTest, the_end_waits_for_changes_but_not_for_a_read_that_never_ends) {
    EXPECT_TRUE(dispatcher.changes_something("slow"));
    EXPECT_FALSE(dispatcher.changes_something("hung_read"));
    EXPECT_FALSE(dispatcher.changes_something("read_then_change"));
    EXPECT_FALSE(dispatcher.changes_something("no_such_command"));
    int before = slow_ends;
    ASSERT_TRUE(dispatcher.dispatch(Call{"hung_read", json::object(), "main"}, [](Reply) {}));
    // `slow` takes its time from its start, which comes after its dispatch and may come before
    // the end begins to wait.
    const auto dispatched = std::chrono::steady_clock::now();
    ASSERT_TRUE(dispatcher.dispatch(Call{"slow", json::object(), "main"}, [](Reply) {}));
    auto end = wait_at_end(dispatcher, kBounds);
    EXPECT_FALSE(end.all_ended);
    // The change was waited for to its end, past the bound of reads; the read was given its
    // bound and not the bound of changes.
    EXPECT_EQ(slow_ends, before + 1);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(end.returned - dispatched), kSlowMs);
    EXPECT_LT(end.took, kBounds.changes);
    // The test program's own end destroys the gate, which must not have a waiter then.
    never.open();
    EXPECT_TRUE(wait_at_end(dispatcher, kBounds).all_ended);
}

TEST_F(DispatcherTest, the_end_waits_for_a_change_that_gets_no_answer_until_its_bound) {
    // A command's save, and a write the host runs itself (a print to a file), held alike.
    Gate own_write_answers;
    const std::tuple<const char*, Gate*, std::function<void()>> changes[] = {
        {"a command's save", &stuck_save_answers,
         [&] {
             ASSERT_TRUE(dispatcher.dispatch(Call{"stuck_save", json::object(), "main"}, [](Reply) {}));
         }},
        {"the host's own write", &own_write_answers, [&] { dispatcher.run_change([&] { own_write_answers.wait(); }); }},
    };
    for (const auto& [what, answers, start] : changes) {
        start();
        constexpr Dispatcher::EndBounds bounds{.reads = 0ms, .changes = 500ms};
        auto end = wait_at_end(dispatcher, bounds);
        EXPECT_FALSE(end.all_ended) << what;
        EXPECT_GE(end.took, bounds.changes) << what;
        EXPECT_LT(end.took, kBounds.changes) << what;
        answers->open();
        EXPECT_TRUE(wait_at_end(dispatcher, kBounds).all_ended) << what;
    }
}

TEST_F(DispatcherTest, a_command_that_reads_first_is_waited_for_once_it_changes) {
    ASSERT_TRUE(dispatcher.dispatch(Call{"read_then_change", json::object(), "main"}, [](Reply) {}));
    // Reading: the end gives it the bound of reads only.
    auto reading = wait_at_end(dispatcher, kBounds);
    EXPECT_FALSE(reading.all_ended);
    EXPECT_LT(reading.took, kBounds.changes);
    read_done.open();
    testing::wait_until([] { return changing.load(); }, "the command's change");
    // Changing: the end waits until it has ended, though reads get no time at all.
    std::thread finish([] {
        std::this_thread::sleep_for(100ms);
        change_done.open();
    });
    EXPECT_TRUE(wait_at_end(dispatcher, {.reads = 0ms, .changes = kBounds.changes}).all_ended);
    EXPECT_TRUE(changed);
    finish.join();
}

TEST_F(DispatcherTest, commands_on_threads_of_their_own_never_hold_the_workers) {
    const unsigned held = std::thread::hardware_concurrency() + 2;
    std::atomic<unsigned> replies = 0;
    for (unsigned i = 0; i < held; ++i)
        ASSERT_TRUE(dispatcher.dispatch(Call{"hung", json::object(), "main"}, [&](Reply) { ++replies; }));
    auto answered = std::make_shared<std::promise<Reply>>();
    auto future = answered->get_future();
    ASSERT_TRUE(dispatcher.dispatch(Call{"echo", json{{"name", "a"}, {"age", 1}}, "main"},
                                    [answered](Reply r) { answered->set_value(std::move(r)); }));
    bool echoed = future.wait_for(testing::kHangBound) == std::future_status::ready;
    share_answers.open();
    ASSERT_TRUE(echoed) << "a command waited behind the held ones";
    EXPECT_EQ(future.get().json, "\"a:1:none\"");
    EXPECT_TRUE(wait_at_end(dispatcher, kBounds).all_ended);
    EXPECT_EQ(replies, held);
}

TEST_F(DispatcherTest, the_hosts_change_runs_on_a_thread_of_its_own_while_every_worker_is_held) {
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < workers; ++i)
        ASSERT_TRUE(dispatcher.dispatch(Call{"hold_worker", json::object(), "main"}, [](Reply) {}));
    testing::wait_until([&] { return workers_held.load() == workers; }, "every worker held");
    // The change lets the workers go: queued on the pool, it would wait behind them to the end's bound.
    dispatcher.run_change([] { workers_free.open(); });
    bool ended = wait_at_end(dispatcher, kBounds).all_ended;
    workers_free.open();
    EXPECT_TRUE(ended) << "the host's change waited for a worker of the pool";
    EXPECT_TRUE(wait_at_end(dispatcher, kBounds).all_ended);
}

TEST(DispatcherTable, a_table_that_names_a_command_twice_is_refused) {
    testing::FakeHost host;
    auto doubled = test_table();
    doubled.push_back(test_table()[0]);
    EXPECT_THROW(Dispatcher(host, std::move(doubled)), std::logic_error);
}

}  // namespace
}  // namespace tallyrook
