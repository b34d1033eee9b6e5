#include "update/program_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A child process running `sleep`, ended (and reaped) with the object.
class Sleeper {
  public:
    explicit Sleeper(const char* seconds) {
        char program[] = "/bin/sleep";
        std::string arg = seconds;
        char* argv[] = {program, arg.data(), nullptr};
        if (posix_spawn(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    }
    ~Sleeper() {
        end();
        reap();
    }
    pid_t pid() const { return pid_; }
    // Killed but not waited for: a zombie until reaped.
    void end() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    void reap() {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// The process's start time, the 22nd field of /proc/<pid>/stat.
std::string start_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;
    return field;
}

std::string named(pid_t pid) { return std::to_string(pid) + ":" + start_of(pid); }

// Whether a process named as "<pid>:<start time>" still runs: it exists, with that start, and has
// not ended as a zombie.
bool runs(const std::string& named) {
    auto colon = named.find(':');
    std::ifstream in("/proc/" + named.substr(0, colon) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.empty()) return false;
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string state, field;
    fields >> state;
    for (int i = 4; i <= 22; ++i) fields >> field;
    return state != "Z" && state != "X" && field == named.substr(colon + 1);
}

// The wait for the variable's value (no variable: nullptr): true when it found none of the
// processes running, false when it stopped at its limit.
bool wait_with(const char* value, std::chrono::milliseconds limit) {
    if (value)
        ::setenv(kReplacedProcessesVariable, value, 1);
    else
        ::unsetenv(kReplacedProcessesVariable);
    bool ended = wait_for_replaced_processes(limit);
    EXPECT_EQ(std::getenv(kReplacedProcessesVariable), nullptr) << "the variable stays for no later program";
    return ended;
}

// Far longer than any wait that ends by itself takes.
constexpr auto kAmpleLimit = 30s;

// The program that an update starts learns which processes it must outlast, and waits for them
// until they have ended: the program that started it, and that program's children, which
// outlive it.
TEST(ReplacedProcesses, the_started_program_waits_for_its_starter_and_the_starters_children) {
    testing::TempDir dir;
    const fs::path report = dir.path() / "report";
    std::ofstream(report) << "#!/bin/sh\nprintf '%s' \"$" << kReplacedProcessesVariable << "\" >\"$0.out\"\n";
    fs::permissions(report, fs::perms(0755));
    // A value left from an earlier update is replaced, not passed on beside the new one.
    ::setenv(kReplacedProcessesVariable, "1:1", 1);

    pid_t starter = fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
        // The program being replaced: a child that outlives it by a second, then the relaunch.
        char program[] = "/bin/sleep";
        char seconds[] = "1";
        char* argv[] = {program, seconds, nullptr};
        pid_t helper = 0;
        bool ok = posix_spawn(&helper, program, nullptr, nullptr, argv, environ) == 0 && !start_detached(report);
        _exit(ok ? 0 : 1);
    }
    ASSERT_EQ(testing::exit_code_of_child(starter, "the program being replaced"), 0);

    // The started program writes what it was given as soon as it runs.
    std::string value;
    for (auto give_up = Clock::now() + kAmpleLimit; value.empty() && Clock::now() < give_up;) {
        std::this_thread::sleep_for(20ms);
        std::ifstream in(report.string() + ".out");
        std::getline(in, value);
    }
    std::istringstream words(value);
    std::vector<std::string> processes{std::istream_iterator<std::string>(words), {}};
    ASSERT_EQ(processes.size(), 2u) << value;
    EXPECT_EQ(processes[0].substr(0, processes[0].find(':')), std::to_string(starter)) << value;

    // The starter has ended; its child runs a second longer, and the wait outlasts it.
    EXPECT_TRUE(wait_with(value.c_str(), kAmpleLimit));
    EXPECT_FALSE(runs(processes[0]));
    EXPECT_FALSE(runs(processes[1])) << "the wait returned while the starter's child ran";
}

TEST(ReplacedProcesses, the_wait_ends_when_none_runs_or_at_its_limit) {
    Sleeper running("30"), zombie("30"), ended("30");
    ASSERT_GT(running.pid(), 0);
    const std::string zombie_named = named(zombie.pid());
    zombie.end();
    const std::string ended_named = named(ended.pid());
    ended.end();
    ended.reap();
    const std::string reused = std::to_string(running.pid()) + ":1";  // its id, another start
    struct Case {
        const char* what;
        std::string value;
        bool waits_to_limit;
    };
    const Case cases[] = {
        {"a process that runs on", named(running.pid()), true},
        {"one that runs among others that ended", ended_named + " " + named(running.pid()), true},
        {"a zombie", zombie_named, false},
        {"an ended process", ended_named, false},
        {"an id now of another process", reused, false},
        {"words that name no process", "x 12 ../1:2 3:x 4:5:6 :7", false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        if (c.waits_to_limit)
            EXPECT_FALSE(wait_with(c.value.c_str(), 300ms)) << c.what;
        else
            EXPECT_TRUE(wait_with(c.value.c_str(), kAmpleLimit)) << c.what;
    }
    EXPECT_TRUE(runs(named(running.pid())));
    EXPECT_TRUE(wait_with(nullptr, kAmpleLimit)) << "a start without the variable";
}

}  // namespace
}  // namespace tallyrook
