/*
 * Gives tests two ways to drive the program. In process, a Caller hands a Call to its router and
 * blocks on a future until the reply arrives, while run_here looks the command up and runs it on
 * the calling thread without a router. Out of process, TestHost forks the host program, learns its
 * port from the first line it prints, and later signals and reaps it; pid_ goes back to -1 once
 * the child is reaped, which makes further stops do nothing. Waits for replies, conditions and
 * child exits are bounded by kHangBound.
 */
#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <csignal>
#include <cstdio>
#include <cstring>
#include <future>
#include <random>
#include <stdexcept>
#include <thread>

#include "app/command_table.h"
#include "app/setup.h"
#include "core/dispatcher.h"
#include "core/permissions.h"

namespace tallyrook::testing {

namespace fs = std::filesystem;

// `done` runs on the calling thread and is asked before the clock is looked at, so a condition
// that already holds returns at once.
void wait_until(const std::function<bool()>& done, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + kHangBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) throw hung(what);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TempDir::TempDir() {
    std::random_device rd;
    // create_directories also accepts a folder that exists, so a folder of its own rests on the
    // two random numbers in the name.
    path_ = fs::temp_directory_path() / ("tallyrook-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

// Gives the owner's rights on the top folder back first, since a test may have taken them away and
// the removal needs them. The error_code forms keep the destructor from throwing.
TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

Caller::Caller(Host& host) : router_(host, all_commands(), window_permissions(), std::string(kAppOrigin)) {}

namespace {

Reply answer_of(CallRouter& router, Call call) {
    // Shared with the reply, which may still come after the test has stopped waiting for it.
    auto answered = std::make_shared<std::promise<Reply>>();
    auto reply = answered->get_future();
    // Built before the call is moved into the router, after which its name can't be relied on.
    const std::string what = "the reply to " + call.name;
    router.answer(std::move(call), [answered](Reply r) { answered->set_value(std::move(r)); });
    return within_bound(reply, what);
}

}  // namespace

Reply Caller::call(const std::string& name, nlohmann::json args, const Sender& from) {
    return answer_of(router_, Call{name, std::move(args), from.window, from.origin, {}});
}

Reply Caller::call_bytes(const std::string& name, Bytes bytes, const Sender& from) {
    return answer_of(router_, Call{name, std::move(bytes), from.window, from.origin, {}});
}

// The temporary caller, and the router in it, lives until the reply is here, because call blocks
// for it.
Reply invoke(Host& host, const std::string& name, nlohmann::json args) {
    return Caller(host).call(name, std::move(args));
}

Reply run_here(Host& host, const std::string& name, nlohmann::json args) {
    // Built on the first call and shared by later ones.
    static const std::vector<Command> table = all_commands();
    for (const auto& c : table)
        if (c.name == name) return run_command(host, c, Call{name, std::move(args), "main"});
    // An unknown name is a mistake in the test itself, so it throws instead of answering a Reply.
    throw std::logic_error("no command " + name);
}

Outcome<void> start_program(Host& host) { return setup_app(host); }

// caller_ is already built over host_ when this body runs; the data folder has to be set before
// start_program, which comes before the first call.
SetUpHost::SetUpHost(const fs::path& data_dir) {
    host_.per_user = data_dir;
    if (auto setup = start_program(host_); !setup) throw std::runtime_error(setup.error());
}

// Creates just the data directory: no program file is put at `exe`, and the per-user folder is not
// made.
fs::path place_program(FakeHost& host, const fs::path& folder) {
    fs::create_directories(folder / "bin" / "data");
    host.exe = folder / "bin" / "tallyrook";
    host.per_user = folder / "user";
    return folder / "bin" / "data";
}

fs::path testhost_program() { return TALLYROOK_TESTHOST; }

// unshare changes the calling thread alone, hence the extra thread; the join keeps the captured
// references valid. `body` must not throw, as an exception leaving the thread ends the process.
std::optional<std::string> with_private_mounts(const std::vector<Mount>& mounts, const std::function<void()>& body) {
    std::optional<std::string> why;
    std::thread([&] {
        // Reads errno, so it has to be called right after the step that failed.
        auto refused = [&why](const std::string& step) { why = step + ": " + std::strerror(errno); };
        // A mount namespace of this thread alone, whose mounts do not reach the one it came from.
        if (::unshare(CLONE_NEWNS) != 0) return refused("unshare(CLONE_NEWNS)");
        // The new namespace starts with the propagation settings of the old one; without this,
        // mounts under a shared "/" would show up outside.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return refused("private mounts");
        std::vector<const Mount*> made;
        for (const auto& m : mounts) {
            const bool bind = m.type == "bind";
            // A bind mount passes its source path and no type; another type stands in for its own
            // source, as in mount("tmpfs", target, "tmpfs", 0, "size=64k").
            if (::mount(bind ? m.source.c_str() : m.type.c_str(), m.target.c_str(), bind ? nullptr : m.type.c_str(),
                        bind ? MS_BIND : 0, m.options.empty() ? nullptr : m.options.c_str()) != 0) {
                refused("mount " + m.type + " on " + m.target.string());
                break;
            }
            made.push_back(&m);
        }
        if (!why) body();
        // Undone last to first, so a mount made inside an earlier one goes before it; after a
        // failure `made` holds just those that succeeded.
        for (auto it = made.rbegin(); it != made.rend(); ++it) ::umount2((*it)->target.c_str(), MNT_DETACH);
    }).join();
    return why;
}

TestHost::TestHost(const fs::path& data_dir, const Launch& launch) {
    // Everything the child needs is made before fork: only exec runs after it.
    std::vector<std::string> args = {launch.program.string(), "--data-dir", data_dir.string()};
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    // These pointers lead into the strings of `args`, which must not change from here to execve.
    // The same holds for `envp` and `env`.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The launch's variables come before the inherited ones, so a lookup that stops at the first
    // match finds them.
    std::vector<std::string> env = launch.environment;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve fails; _exit leaves the buffers and exit handlers copied from the
        // test process alone.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early gives end of file on the pipe.
    close(out[1]);
    std::string line;
    char c;
    const auto give_up = std::chrono::steady_clock::now() + kHangBound;
    for (pollfd p{out[0], POLLIN, 0}; std::chrono::steady_clock::now() < give_up;) {
        // Waking every 100 ms lets the loop check the deadline while the child prints nothing.
        if (::poll(&p, 1, 100) == 0) continue;
        if (read(out[0], &c, 1) != 1 || c == '\n') break;
        line.push_back(c);
    }
    close(out[0]);
    auto colon = line.rfind(':');
    // The child is killed and reaped here because the destructor does not run for an object whose
    // constructor throws.
    if (!line.starts_with("listening on http://127.0.0.1:") || colon == std::string::npos) {
        ::kill(pid_, SIGKILL);
        wait();
        throw std::runtime_error("test host did not start: " + line);
    }
    port_ = std::stoi(line.substr(colon + 1));
}

int exit_code_of_child(int pid, const std::string& what) {
    const auto give_up = std::chrono::steady_clock::now() + kHangBound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << what << " still ran after " << kHangBound.count() << " s: killed";
            ::kill(pid, SIGKILL);
            // Blocks until the killed child is reaped and replaces `status`, so the answer below
            // is 128 + 9 = 137.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int TestHost::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return wait();
}

int TestHost::wait() {
    if (pid_ <= 0) return -1;
    int code = exit_code_of_child(pid_, "the test host " + std::to_string(pid_));
    // Forgets the reaped pid, which the system may give to another process, so that no later call
    // signals it.
    pid_ = -1;
    return code;
}

void TestHost::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Does nothing when the host was already reaped by stop, wait or kill.
TestHost::~TestHost() { stop(); }

}  // namespace tallyrook::testing
