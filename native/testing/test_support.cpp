#include "testing/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "shell/command_table.h"
#include "shell/dispatcher.h"

namespace tallyrook::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("tallyrook-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path place_program(FakeApp& app, const fs::path& folder) {
    fs::create_directories(folder / "bin" / "data");
    app.exe = folder / "bin" / "tallyrook";
    app.per_user = folder / "user";
    return folder / "bin" / "data";
}

Reply invoke(App& app, const std::string& name, nlohmann::json args) {
    static const std::vector<Command> table = all_commands();
    for (const auto& c : table)
        if (c.name == name) return run_command(app, c, Call{name, std::move(args), "main"});
    return Reply{false, reply_json(not_found_text(name))};
}

TestHost::TestHost(const fs::path& data_dir) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(TALLYROOK_TESTHOST, TALLYROOK_TESTHOST, "--data-dir", data_dir.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    auto colon = line.rfind(':');
    if (!line.starts_with("listening on http://127.0.0.1:") || colon == std::string::npos)
        throw std::runtime_error("test host did not start: " + line);
    port_ = std::stoi(line.substr(colon + 1));
}

int TestHost::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TestHost::~TestHost() { stop(); }

}  // namespace tallyrook::testing
