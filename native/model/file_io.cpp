#include "model/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// The program's temporary names: a prefix of its own, random hexadecimal digits, a suffix.
constexpr std::string_view kOwnPrefix = ".tallyrook-";
constexpr std::string_view kOwnSuffix = ".tmp";
constexpr std::size_t kOwnDigits = 16;
// How many fresh temporary names a replacement tries when a starting copy of the program takes
// each one for a killed run's at the instant it is made.
constexpr int kNameTries = 8;

ReplacementCalls& system_calls() {
    static auto* calls = new ReplacementCalls();
    return *calls;
}
std::atomic<ReplacementCalls*> g_replacement_calls{nullptr};

// The calls of a replacement that begins now.
ReplacementCalls& replacement_calls() {
    ReplacementCalls* calls = g_replacement_calls.load();
    return calls != nullptr ? *calls : system_calls();
}

// The temporary files of the replacements under way, each with its own handle of its folder,
// for remove_unfinished_replacements. Once the end has taken them, no name is added and none
// is given back for its rename: the replacement is abandoned.
class TemporaryNames {
  public:
    struct Entry {
        UniqueFd folder;
        std::filesystem::path folder_path;
        std::string name;
        std::string target;
    };

    // Records the file `name` of the open folder `dir`, written to replace `target`; answers 0,
    // recording nothing, once the end has begun.
    std::uint64_t add(int dir, const std::filesystem::path& folder_path, const std::string& name,
                      const std::string& target) {
        UniqueFd folder{::fcntl(dir, F_DUPFD_CLOEXEC, 0)};
        std::lock_guard hold(mutex_);
        if (ended_) return 0;
        std::uint64_t id = ++last_;
        names_.emplace(id, Entry{std::move(folder), folder_path, name, target});
        return id;
    }
    // Takes the record back (its file is renamed or removed by its replacement): false when the
    // end has taken it first.
    bool release(std::uint64_t id) {
        std::lock_guard hold(mutex_);
        return names_.erase(id) == 1;
    }
    // Every record, taken out; from now on nothing is recorded.
    std::vector<Entry> take() {
        std::lock_guard hold(mutex_);
        ended_ = true;
        std::vector<Entry> out;
        for (auto& [id, entry] : names_) out.push_back(std::move(entry));
        names_.clear();
        return out;
    }

  private:
    std::mutex mutex_;
    bool ended_ = false;
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, Entry> names_;
};

// Never destroyed: a replacement on another thread may still use it as the process ends.
TemporaryNames& temporary_names() {
    static auto* names = new TemporaryNames();
    return *names;
}

// Flushes the entries of the folder `dir` (relative to the open folder `at`, a handle of any
// kind) to disk, through `calls`.
Outcome<void> sync_folder_at(ReplacementCalls& calls, int at, const char* dir) {
    UniqueFd folder{::openat(at, dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder || calls.fsync(folder.get()) != 0) return os_failure(errno);
    return {};
}

// A new file in an open folder, being written to replace its entry `name`. Where the file
// system can, it has no name until it is put in place; otherwise it has a temporary name of the
// program's own. It is held while it is written, and whatever has not been put in place is
// removed with the object.
class Replacement {
  public:
    static Outcome<Replacement> create(const OpenFolder& folder, const std::string& name, mode_t mode) {
        Replacement r(folder, name);
        r.fd_ = UniqueFd(r.calls_->open(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (r.fd_) {
            // It has no name yet: nothing else can hold or remove it (and the lock's answer,
            // which counts a nameless file as removed, means nothing here).
            (void)hold_while_written(r.fd_.get());
            return r;
        }
        // File systems without nameless files answer one of these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return os_failure(errno);
        for (int tries = 0; tries < kNameTries; ++tries) {
            std::string temp = own_temporary_name();
            UniqueFd fd{
                r.calls_->open(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)};
            if (!fd) return os_failure(errno);
            // A starting copy of the program that holds it already removes it.
            if (!hold_while_written(fd.get())) continue;
            r.fd_ = std::move(fd);
            r.temp_ = std::move(temp);
            if (!r.list()) return os_failure(ECANCELED);
            return r;
        }
        return os_failure(EAGAIN);
    }

    Replacement(Replacement&& other) noexcept
        : folder_(other.folder_),
          name_(std::move(other.name_)),
          calls_(other.calls_),
          fd_(std::move(other.fd_)),
          temp_(std::exchange(other.temp_, {})),
          listed_(std::exchange(other.listed_, 0)) {}
    ~Replacement() {
        if (!temp_.empty()) ::unlinkat(folder_->fd(), temp_.c_str(), 0);
        if (listed_ != 0) temporary_names().release(listed_);
    }

    int fd() const { return fd_.get(); }

    // Writes the bytes, a piece at a time.
    Outcome<void> write(std::string_view bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            std::size_t piece = std::min(kReplacementPiece, bytes.size() - done);
            ssize_t n = calls_->write(fd_.get(), bytes.data() + done, piece);
            if (n < 0) {
                if (errno == EINTR) continue;
                return os_failure(errno);
            }
            if (n == 0) return os_failure(EIO);
            done += static_cast<std::size_t>(n);
        }
        return {};
    }

    // Flushes the file to disk and renames it over its entry, unless the end of the program has
    // abandoned it meanwhile.
    Outcome<void> put_in_place() {
        if (calls_->fsync(fd_.get()) != 0) return os_failure(errno);
        if (temp_.empty()) {
            // A nameless file gets a name only for the instant before the rename; it is recorded
            // first, so that the end of the program finds it whenever it has that name.
            temp_ = own_temporary_name();
            if (!list()) return os_failure(ECANCELED);
            std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            if (::linkat(AT_FDCWD, self.c_str(), folder_->fd(), temp_.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return os_failure(errno);
        }
        // The file stays held until it has its name: the descriptor closed here, whose close
        // reports a write the file system could not finish, is not the last one of the file.
        UniqueFd held{::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0)};
        if (auto closed = fd_.close(); !closed) return closed;
        if (!temporary_names().release(std::exchange(listed_, 0))) return os_failure(ECANCELED);
        if (calls_->rename(folder_->fd(), temp_.c_str(), folder_->fd(), name_.c_str()) != 0) return os_failure(errno);
        temp_.clear();
        // The rename itself is durable only once the folder is.
        return sync_folder_at(*calls_, folder_->fd(), ".");
    }

  private:
    Replacement(const OpenFolder& folder, std::string name)
        : folder_(&folder), name_(std::move(name)), calls_(&replacement_calls()) {}

    // Records the temporary name for the end of the program: false once the end has begun.
    bool list() {
        listed_ = temporary_names().add(folder_->fd(), folder_->path(), temp_, name_);
        return listed_ != 0;
    }

    const OpenFolder* folder_;
    std::string name_;
    ReplacementCalls* calls_;
    UniqueFd fd_;
    std::string temp_;
    std::uint64_t listed_ = 0;
};

// Calls `each` with the name of every entry of the open folder but "." and "..".
template <class Each>
void for_each_entry(int dir, Each each) {
    UniqueFd listing{::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!listing) return;
    DIR* entries = ::fdopendir(listing.get());
    if (entries == nullptr) return;
    listing.release();  // closed with the listing
    while (dirent* entry = ::readdir(entries)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") each(name);
    }
    ::closedir(entries);
}

}  // namespace

int ReplacementCalls::open(int dir, const char* name, int flags, mode_t mode) {
    return ::openat(dir, name, flags, mode);
}
ssize_t ReplacementCalls::write(int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); }
int ReplacementCalls::fsync(int fd) { return ::fsync(fd); }
int ReplacementCalls::rename(int from_dir, const char* from, int to_dir, const char* to) {
    return ::renameat(from_dir, from, to_dir, to);
}

void use_replacement_calls(ReplacementCalls* calls) { g_replacement_calls.store(calls); }

std::string own_temporary_name() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) | random();
    std::string name(kOwnPrefix);
    for (std::size_t i = 0; i < kOwnDigits; ++i, value >>= 4) name += kDigits[value & 0xF];
    return name.append(kOwnSuffix);
}

bool is_own_temporary_name(std::string_view name) {
    if (name.size() != kOwnPrefix.size() + kOwnDigits + kOwnSuffix.size()) return false;
    if (!name.starts_with(kOwnPrefix) || !name.ends_with(kOwnSuffix)) return false;
    return name.substr(kOwnPrefix.size(), kOwnDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

namespace {

// The first byte of a file, which a writer holds.
struct flock first_byte(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

}  // namespace

bool hold_while_written(int fd) {
    struct flock lock = first_byte(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return errno != EAGAIN && errno != EACCES;
    // A starting copy may have removed the new file whole between its making and this lock: it
    // has no name any more, and is given up as well.
    struct stat st {};
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}

bool remove_if_abandoned(int dir, const std::string& name) {
    UniqueFd file{::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Held here until it is gone: a program that made it at this instant cannot hold it any more,
    // and takes another name.
    struct flock lock = first_byte(F_WRLCK);
    if (::fcntl(file.get(), F_OFD_SETLK, &lock) != 0) return false;
    struct stat named {};
    if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino)
        return false;
    return ::unlinkat(dir, name.c_str(), 0) == 0;
}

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
    if (::close(std::exchange(fd_, -1)) != 0) return os_failure(errno);
    return {};
}

std::string errno_text(int code) { return os_error_text(std::error_code(code, std::system_category())); }

Failure os_failure(int code) { return Failure{errno_text(code), code}; }

Outcome<bool> path_exists(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT) return false;
    return os_failure(errno);
}

Outcome<std::string> read_all(int fd) {
    std::string bytes;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os_failure(errno);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

Outcome<std::string> read_text_file(const fs::path& path) {
    UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!file) return os_failure(errno);
    auto text = read_all(file.get());
    if (text && !is_utf8(*text)) return fail("stream did not contain valid UTF-8");
    return text;
}

Outcome<OpenFolder> OpenFolder::open(const fs::path& dir) {
    // O_PATH: a folder that may be written and searched but not listed can still be written.
    UniqueFd fd{::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (!fd) return os_failure(errno);
    return OpenFolder(std::move(fd), dir);
}

Outcome<void> OpenFolder::replace(const std::string& name, std::string_view bytes, mode_t mode) const {
    if (name.empty() || name == "." || name == "..") return os_failure(EISDIR);
    // A new file gets the mode less the umask; a replaced one keeps those of its bits that the
    // mode has.
    std::optional<mode_t> keep_mode;
    struct stat st {};
    if (::fstatat(fd(), name.c_str(), &st, 0) == 0) {
        if (::faccessat(fd(), name.c_str(), W_OK, 0) != 0) return os_failure(errno);
        keep_mode = st.st_mode & mode & 0777;
    } else if (errno != ENOENT) {
        return os_failure(errno);
    }
    // What killed runs of the program left here goes first, which also gives a full stick its
    // room back.
    remove_abandoned_temporaries(*this);
    auto file = Replacement::create(*this, name, mode);
    if (!file) return file.failure();
    if (keep_mode && ::fchmod(file->fd(), *keep_mode) != 0) return os_failure(errno);
    if (auto written = file->write(bytes); !written) return written;
    return file->put_in_place();
}

std::vector<std::string> OpenFolder::names() const {
    std::vector<std::string> names;
    for_each_entry(fd(), [&](const std::string& name) { names.push_back(name); });
    return names;
}

Outcome<void> replace_file(const fs::path& path, std::string_view text) {
    auto folder = OpenFolder::open(path.parent_path());
    if (!folder) return folder.failure();
    return folder->replace(path.filename().string(), text, 0600);
}

Outcome<void> install_replacement(const fs::path& temp, const fs::path& path) {
    ReplacementCalls& calls = replacement_calls();
    auto give_up = [&](int code) -> Outcome<void> {
        ::unlink(temp.c_str());
        return os_failure(code);
    };
    {
        UniqueFd file{::open(temp.c_str(), O_RDONLY | O_CLOEXEC)};
        if (!file || calls.fsync(file.get()) != 0) return give_up(errno);
    }
    if (calls.rename(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str()) != 0) return give_up(errno);
    // The rename itself is durable only once the folder is.
    const fs::path dir = path.parent_path();
    return sync_folder_at(calls, AT_FDCWD, dir.empty() ? "." : dir.c_str());
}

void remove_abandoned_temporaries(const OpenFolder& folder) {
    for (const auto& name : folder.names())
        if (is_own_temporary_name(name)) remove_if_abandoned(folder.fd(), name);
}

void remove_abandoned_temporaries(const fs::path& dir) {
    if (auto folder = OpenFolder::open(dir)) remove_abandoned_temporaries(*folder);
}

std::vector<AbandonedReplacement> remove_unfinished_replacements(std::chrono::milliseconds bound) {
    auto entries = temporary_names().take();
    std::vector<AbandonedReplacement> abandoned;
    for (const auto& entry : entries)
        abandoned.push_back({entry.folder_path / entry.target, entry.folder_path / entry.name, false});
    if (entries.empty()) return abandoned;
    // A folder that does not answer (a share gone away) must not hold the end of the program:
    // the names are removed on a thread of their own, waited for within the bound.
    struct Removal {
        std::mutex mutex;
        std::condition_variable done_cv;
        std::vector<bool> removed;
        std::size_t left = 0;
    };
    auto removal = std::make_shared<Removal>();
    removal->removed.assign(entries.size(), false);
    removal->left = entries.size();
    try {
        std::thread([removal, entries = std::move(entries)] {
            for (std::size_t i = 0; i < entries.size(); ++i) {
                bool gone = ::unlinkat(entries[i].folder.get(), entries[i].name.c_str(), 0) == 0 || errno == ENOENT;
                std::lock_guard hold(removal->mutex);
                removal->removed[i] = gone;
                --removal->left;
                removal->done_cv.notify_all();
            }
        }).detach();
    } catch (const std::system_error&) {
        return abandoned;
    }
    std::unique_lock hold(removal->mutex);
    removal->done_cv.wait_for(hold, bound, [&] { return removal->left == 0; });
    for (std::size_t i = 0; i < abandoned.size(); ++i) abandoned[i].removed = removal->removed[i];
    return abandoned;
}

Outcome<void> sync_folder(const fs::path& dir) {
    return sync_folder_at(replacement_calls(), AT_FDCWD, dir.empty() ? "." : dir.c_str());
}

namespace {

// Creates the folder and the missing ones above it, each 0700 (as the XDG rules ask of the
// folders above a per-user data folder too).
Outcome<void> make_folders(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
    if (errno != ENOENT || !dir.has_relative_path() || dir.parent_path() == dir) return os_failure(errno);
    if (auto above = make_folders(dir.parent_path()); !above) return above;
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
    return os_failure(errno);
}

}  // namespace

Outcome<void> make_private_folder(const fs::path& dir) {
    if (auto made = make_folders(dir); !made) return made;
    UniqueFd folder{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!folder) return os_failure(errno);
    struct stat st {};
    if (::fstat(folder.get(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        (void)::fchmod(folder.get(), st.st_mode & 07700);
    return {};
}

}  // namespace tallyrook
