#include "model/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "core/text.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int code) { return os_error_text(std::error_code(code, std::system_category())); }

// What a replacement's temporary name adds to the name it replaces, before its digits.
constexpr const char* kReplacementInfix = ".tmp-";

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

Outcome<bool> path_exists(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    return fail(errno_text(errno));
}

Outcome<std::string> read_text_file(const fs::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return fail(errno_text(errno));
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (!is_utf8(text)) return fail("stream did not contain valid UTF-8");
    return text;
}

Outcome<fs::path> create_replacement(const fs::path& path) {
    // A new file gets the usual 0666 less the umask; a replaced one keeps its bits.
    std::optional<mode_t> keep_mode;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (::access(path.c_str(), W_OK) != 0) return fail(errno_text(errno));
        keep_mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(errno_text(errno));
    }
    std::random_device random;
    fs::path temp = path;
    temp += kReplacementInfix + std::to_string(random()) + std::to_string(random());
    Fd file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (file.fd < 0) return fail(errno_text(errno));
    if (keep_mode) ::fchmod(file.fd, *keep_mode);
    return temp;
}

Outcome<void> install_replacement(const fs::path& temp, const fs::path& path) {
    auto give_up = [&](int code) -> Outcome<void> {
        ::unlink(temp.c_str());
        return fail(errno_text(code));
    };
    {
        Fd file{::open(temp.c_str(), O_RDONLY | O_CLOEXEC)};
        if (file.fd < 0 || ::fsync(file.fd) != 0) return give_up(errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) return give_up(errno);
    // The rename itself is durable only once the folder is.
    return sync_folder(path.parent_path());
}

Outcome<void> replace_file(const fs::path& path, std::string_view text) {
    auto temp = create_replacement(path);
    if (!temp) return temp.failure();
    Fd file{::open(temp->c_str(), O_WRONLY | O_CLOEXEC)};
    auto give_up = [&](int code) -> Outcome<void> {
        ::unlink(temp->c_str());
        return fail(errno_text(code));
    };
    if (file.fd < 0) return give_up(errno);
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return give_up(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    int fd = std::exchange(file.fd, -1);
    if (::close(fd) != 0) return give_up(errno);
    return install_replacement(*temp, path);
}

void remove_replacement_leftovers(const fs::path& path) {
    const std::string prefix = path.filename().string() + kReplacementInfix;
    std::error_code ec;
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
            ::unlink(it->path().c_str());
    }
}

Outcome<void> sync_folder(const fs::path& dir) {
    Fd folder{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0 || ::fsync(folder.fd) != 0) return fail(errno_text(errno));
    return {};
}

}  // namespace tallyrook
