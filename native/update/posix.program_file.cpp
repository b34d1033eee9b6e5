// Replacing the program file and starting the new one, on POSIX (Linux).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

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

void sync_folder(const fs::path& folder) {
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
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

    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return {rc, std::system_category()};
    return {};
}

}  // namespace tallyrook
