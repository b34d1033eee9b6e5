// Replacing the program file and starting the new one, on POSIX (Linux).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "update/program_file.h"

extern char** environ;

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int owned) : fd(owned) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::error_code write_all(int fd, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Opens `path` for writing from the start, with `mode`; the descriptor is -1 on failure.
std::error_code open_for_writing(const fs::path& path, mode_t mode, Fd& out) {
    out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out.fd < 0) return last_error();
    // An existing file keeps its own bits through O_TRUNC: set them in every case.
    if (::fchmod(out.fd, mode) != 0) return last_error();
    return {};
}

// Flushes and closes the file; a failure of either means the content may not be on disk.
std::error_code finish(Fd& file) {
    if (::fsync(file.fd) != 0) return last_error();
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return last_error();
    return {};
}

std::error_code mode_of(const fs::path& path, mode_t& mode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return last_error();
    mode = st.st_mode & 07777;
    return {};
}

// The part of an ELF header that says which machines can run the file: the magic number,
// the word size and byte order, and the processor (e_machine, bytes 18 and 19).
constexpr std::size_t kIdentifyingBytes = 20;

bool identifying_bytes_match(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() < kIdentifyingBytes || b.size() < kIdentifyingBytes) return false;
    static constexpr std::uint8_t magic[] = {0x7F, 'E', 'L', 'F'};
    if (std::memcmp(a.data(), magic, sizeof magic) != 0) return false;
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 18, 19})
        if (a[i] != b[i]) return false;
    return true;
}

// What /proc/<pid>/stat tells of a process: its state letter, its parent's id and its start
// time (clock ticks after boot; with the id it names one process, whatever reuses the id later).
struct ProcessStat {
    char state = 0;
    long parent = 0;
    unsigned long long start = 0;
};

bool is_process_id(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<ProcessStat> process_stat(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses itself.
    auto name_end = text.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(name_end + 1));
    ProcessStat stat;
    fields >> stat.state >> stat.parent;
    std::string skipped;
    for (int field = 5; field < 22; ++field) fields >> skipped;
    fields >> stat.start;
    if (!fields) return std::nullopt;
    return stat;
}

// This process and its child processes as kReplacedProcessesVariable names them.
std::string replaced_processes() {
    const long self = ::getpid();
    std::string named;
    auto add = [&named](const std::string& pid, const ProcessStat& stat) {
        if (!named.empty()) named += ' ';
        named += pid + ':' + std::to_string(stat.start);
    };
    if (auto stat = process_stat(std::to_string(self))) add(std::to_string(self), *stat);
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::string pid = it->path().filename().string();
        if (!is_process_id(pid)) continue;
        if (auto stat = process_stat(pid); stat && stat->parent == self) add(pid, *stat);
    }
    return named;
}

// A process named by kReplacedProcessesVariable.
struct NamedProcess {
    std::string pid;
    unsigned long long start = 0;

    bool running() const {
        auto stat = process_stat(pid);
        return stat && stat->start == start && stat->state != 'Z' && stat->state != 'X';
    }
};

std::vector<NamedProcess> parse_named_processes(const std::string& text) {
    std::vector<NamedProcess> named;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        auto colon = word.find(':');
        if (colon == std::string::npos) continue;
        NamedProcess process{word.substr(0, colon)};
        const char* first = word.data() + colon + 1;
        const char* last = word.data() + word.size();
        auto [end, ec] = std::from_chars(first, last, process.start);
        if (is_process_id(process.pid) && ec == std::errc() && end == last) named.push_back(std::move(process));
    }
    return named;
}

}  // namespace

std::error_code write_program_file(const fs::path& path, std::span<const std::uint8_t> bytes, const fs::path& like) {
    mode_t mode = 0;
    if (auto ec = mode_of(like, mode)) return ec;
    Fd file;
    if (auto ec = open_for_writing(path, mode, file)) return ec;
    if (auto ec = write_all(file.fd, bytes.data(), bytes.size())) return ec;
    return finish(file);
}

std::error_code copy_program_file(const fs::path& from, const fs::path& to) {
    mode_t mode = 0;
    if (auto ec = mode_of(from, mode)) return ec;
    Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return last_error();
    Fd out;
    if (auto ec = open_for_writing(to, mode, out)) return ec;
    std::array<std::uint8_t, 1 << 16> buffer;
    while (true) {
        ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) break;
        if (auto ec = write_all(out.fd, buffer.data(), static_cast<std::size_t>(n))) return ec;
    }
    return finish(out);
}

std::error_code rename_file(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

std::error_code remove_file(const fs::path& path) {
    if (::unlink(path.c_str()) != 0) return last_error();
    return {};
}

bool same_kind_of_program(std::span<const std::uint8_t> bytes, const fs::path& running) {
    std::array<std::uint8_t, kIdentifyingBytes> header{};
    Fd file{::open(running.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return false;
    std::size_t got = 0;
    while (got < header.size()) {
        ssize_t n = ::read(file.fd, header.data() + got, header.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return identifying_bytes_match(bytes, std::span(header.data(), got));
}

std::error_code start_detached(const fs::path& program) {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    // No signal blocked or caught as in this process (the test host blocks some itself).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The standard streams of a program that is about to end lead nowhere; every other
    // descriptor is closed.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // This process's environment, with the processes the new program has to outlast.
    const std::string prefix = std::string(kReplacedProcessesVariable) + "=";
    std::string replaced = prefix + replaced_processes();
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string_view(*entry).substr(0, prefix.size()) != prefix) environment.push_back(*entry);
    environment.push_back(replaced.data());
    environment.push_back(nullptr);

    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return {rc, std::system_category()};
    return {};
}

bool wait_for_replaced_processes(std::chrono::milliseconds limit) {
    const char* variable = std::getenv(kReplacedProcessesVariable);
    if (variable == nullptr) return true;
    const auto named = parse_named_processes(variable);
    ::unsetenv(kReplacedProcessesVariable);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto running = [](const NamedProcess& process) { return process.running(); };
    while (std::any_of(named.begin(), named.end(), running)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace tallyrook
