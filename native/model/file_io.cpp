#include "model/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "core/text.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// What a replacement's temporary name adds to the name it replaces, before its digits.
constexpr std::string_view kReplacementInfix = ".tmp-";
// The bytes a replacement hands to the system in one write.
constexpr std::size_t kReplacementPiece = 4096;

std::string temporary_name(const std::string& name) {
    std::random_device random;
    return name + std::string(kReplacementInfix) + std::to_string(random()) + std::to_string(random());
}

bool is_replacement_of(std::string_view entry, std::string_view name) {
    auto replaced = name_replaced_by(entry);
    return replaced && *replaced == name;
}

// The temporary names of the replacements under way, each with its own handle of its folder,
// for remove_unfinished_replacements.
class TemporaryNames {
  public:
    std::uint64_t add(int dir, const std::string& name) {
        UniqueFd folder{::fcntl(dir, F_DUPFD_CLOEXEC, 0)};
        std::lock_guard hold(mutex_);
        std::uint64_t id = ++last_;
        names_.emplace(id, Entry{std::move(folder), name});
        return id;
    }
    void drop(std::uint64_t id) {
        std::lock_guard hold(mutex_);
        names_.erase(id);
    }
    // Every name, taken out.
    std::vector<std::pair<UniqueFd, std::string>> take() {
        std::lock_guard hold(mutex_);
        std::vector<std::pair<UniqueFd, std::string>> out;
        for (auto& [id, entry] : names_) out.emplace_back(std::move(entry.folder), std::move(entry.name));
        names_.clear();
        return out;
    }

  private:
    struct Entry {
        UniqueFd folder;
        std::string name;
    };
    std::mutex mutex_;
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, Entry> names_;
};

// Never destroyed: a replacement on another thread may still use it as the process ends.
TemporaryNames& temporary_names() {
    static auto* names = new TemporaryNames();
    return *names;
}

// A new file in the folder `dir`, being written to replace an entry. Where the file system can,
// it has no name until it is linked in; otherwise it has a temporary one. Whatever has not been
// put in place is removed with the object.
class Replacement {
  public:
    static Outcome<Replacement> create(int dir, const std::string& name, mode_t mode) {
        Replacement r(dir);
        r.fd_ = UniqueFd(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!r.fd_) {
            // File systems without nameless files answer one of these.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno_text(errno));
            std::string temp = temporary_name(name);
            r.fd_ = UniqueFd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (!r.fd_) return fail(errno_text(errno));
            r.name_temporary(std::move(temp));
        }
        return r;
    }

    Replacement(Replacement&& other) noexcept
        : dir_(other.dir_),
          fd_(std::move(other.fd_)),
          temp_(std::exchange(other.temp_, {})),
          listed_(std::exchange(other.listed_, 0)) {}
    ~Replacement() {
        if (!temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
        forget_temporary();
    }

    int fd() const { return fd_.get(); }

    // Flushes the file to disk and renames it over `name`.
    Outcome<void> put_in_place(const std::string& name) {
        if (::fsync(fd_.get()) != 0) return fail(errno_text(errno));
        if (temp_.empty()) {
            // A nameless file gets a name only for the instant before the rename.
            std::string temp = temporary_name(name);
            std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            if (::linkat(AT_FDCWD, self.c_str(), dir_, temp.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return fail(errno_text(errno));
            name_temporary(std::move(temp));
        }
        if (auto closed = fd_.close(); !closed) return closed;
        if (::renameat(dir_, temp_.c_str(), dir_, name.c_str()) != 0) return fail(errno_text(errno));
        temp_.clear();
        forget_temporary();
        return {};
    }

  private:
    explicit Replacement(int dir) : dir_(dir) {}

    // The file has a temporary name in the folder, which the end of the program removes if
    // this replacement has not finished by then.
    void name_temporary(std::string temp) {
        temp_ = std::move(temp);
        listed_ = temporary_names().add(dir_, temp_);
    }
    void forget_temporary() {
        if (listed_ != 0) temporary_names().drop(std::exchange(listed_, 0));
    }

    int dir_;
    UniqueFd fd_;
    std::string temp_;
    std::uint64_t listed_ = 0;
};

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

Outcome<void> UniqueFd::close() {
    if (::close(std::exchange(fd_, -1)) != 0) return fail(errno_text(errno));
    return {};
}

std::string errno_text(int code) { return os_error_text(std::error_code(code, std::system_category())); }

Outcome<bool> path_exists(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    return fail(errno_text(errno));
}

Outcome<std::string> read_all(int fd) {
    std::string bytes;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

Outcome<std::string> read_text_file(const fs::path& path) {
    UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!file) return fail(errno_text(errno));
    auto text = read_all(file.get());
    if (text && !is_utf8(*text)) return fail("stream did not contain valid UTF-8");
    return text;
}

Outcome<void> write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Outcome<OpenFolder> OpenFolder::open(const fs::path& dir) {
    // O_PATH: a folder that may be written and searched but not listed can still be written.
    UniqueFd fd{::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (!fd) return fail(errno_text(errno));
    return OpenFolder(std::move(fd));
}

Outcome<void> OpenFolder::replace(const std::string& name, std::string_view bytes, mode_t new_file_mode) const {
    if (name.empty() || name == "." || name == "..") return fail(errno_text(EISDIR));
    // A new file gets the mode less the umask; a replaced one keeps its bits.
    std::optional<mode_t> keep_mode;
    struct stat st {};
    if (::fstatat(fd(), name.c_str(), &st, 0) == 0) {
        if (::faccessat(fd(), name.c_str(), W_OK, 0) != 0) return fail(errno_text(errno));
        keep_mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(errno_text(errno));
    }
    auto file = Replacement::create(fd(), name, new_file_mode);
    if (!file) return file.failure();
    if (keep_mode && ::fchmod(file->fd(), *keep_mode) != 0) return fail(errno_text(errno));
    // In pieces of a page: a folder on a share whose every write is slow keeps the file locked
    // for one piece at a time, so the end of the program can remove a replacement it abandons.
    for (std::size_t done = 0; done < bytes.size(); done += kReplacementPiece)
        if (auto written = write_all(file->fd(), bytes.substr(done, kReplacementPiece)); !written) return written;
    if (auto placed = file->put_in_place(name); !placed) return placed;
    // The rename itself is durable only once the folder is.
    return sync();
}

void OpenFolder::remove_replacement_leftovers(const std::string& name) const {
    UniqueFd listing{::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!listing) return;
    DIR* entries = ::fdopendir(listing.get());
    if (entries == nullptr) return;
    listing.release();  // closed with the listing
    while (dirent* entry = ::readdir(entries))
        if (is_replacement_of(entry->d_name, name)) ::unlinkat(fd(), entry->d_name, 0);
    ::closedir(entries);
}

Outcome<void> OpenFolder::sync() const {
    UniqueFd folder{::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder || ::fsync(folder.get()) != 0) return fail(errno_text(errno));
    return {};
}

Outcome<void> replace_file(const fs::path& path, std::string_view text) {
    auto folder = OpenFolder::open(path.parent_path());
    if (!folder) return folder.failure();
    return folder->replace(path.filename().string(), text, 0600);
}

Outcome<void> install_replacement(const fs::path& temp, const fs::path& path) {
    auto give_up = [&](int code) -> Outcome<void> {
        ::unlink(temp.c_str());
        return fail(errno_text(code));
    };
    {
        UniqueFd file{::open(temp.c_str(), O_RDONLY | O_CLOEXEC)};
        if (!file || ::fsync(file.get()) != 0) return give_up(errno);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) return give_up(errno);
    // The rename itself is durable only once the folder is.
    return sync_folder(path.parent_path());
}

void remove_replacement_leftovers(const fs::path& path) {
    if (auto folder = OpenFolder::open(path.parent_path())) folder->remove_replacement_leftovers(path.filename().string());
}

std::optional<std::string_view> name_replaced_by(std::string_view entry) {
    const std::size_t infix = entry.rfind(kReplacementInfix);
    if (infix == std::string_view::npos || infix == 0) return std::nullopt;
    std::string_view digits = entry.substr(infix + kReplacementInfix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return entry.substr(0, infix);
}

bool remove_unfinished_replacements(std::chrono::milliseconds bound) {
    auto names = temporary_names().take();
    if (names.empty()) return true;
    // A folder that does not answer (a share gone away) must not hold the end of the program:
    // the names are removed on a thread of their own, waited for within the bound.
    struct Removal {
        std::mutex mutex;
        std::condition_variable done_cv;
        bool done = false;
    };
    auto removal = std::make_shared<Removal>();
    try {
        std::thread([removal, names = std::move(names)] {
            for (const auto& [folder, name] : names) ::unlinkat(folder.get(), name.c_str(), 0);
            std::lock_guard hold(removal->mutex);
            removal->done = true;
            removal->done_cv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock hold(removal->mutex);
    return removal->done_cv.wait_for(hold, bound, [&] { return removal->done; });
}

Outcome<void> sync_folder(const fs::path& dir) {
    UniqueFd folder{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder || ::fsync(folder.get()) != 0) return fail(errno_text(errno));
    return {};
}

namespace {

// Creates the folder and the missing ones above it, each 0700 (as the XDG rules ask of the
// folders above a per-user data folder too).
Outcome<void> make_folders(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
    if (errno != ENOENT || !dir.has_relative_path() || dir.parent_path() == dir) return fail(errno_text(errno));
    if (auto above = make_folders(dir.parent_path()); !above) return above;
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
    return fail(errno_text(errno));
}

}  // namespace

Outcome<void> make_private_folder(const fs::path& dir) {
    if (auto made = make_folders(dir); !made) return made;
    UniqueFd folder{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder) return fail(errno_text(errno));
    struct stat st {};
    if (::fstat(folder.get(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        (void)::fchmod(folder.get(), st.st_mode & 07700);
    return {};
}

}  // namespace tallyrook
