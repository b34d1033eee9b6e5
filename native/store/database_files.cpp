#include "store/database_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "core/text.h"
#include "model/file_io.h"
#include "model/uuid.h"
#include "store/texts.h"
#include "store/tournament_db.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// What SQLite may keep beside a database file.
constexpr const char* kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

constexpr std::string_view kStagingSuffix = ".tmp";

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

bool is_lower_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The staging file that the entry `name` belongs to: a staging file itself, one of the files
// SQLite keeps beside it, or its pre-0.6.0 copy.
std::optional<std::string> staging_file_of(std::string_view name) {
    for (std::string_view purpose : kStagingPurposes) {
        std::string prefix = "." + std::string(purpose) + "-";
        if (!name.starts_with(prefix) || name.size() < prefix.size() + 36) continue;
        if (!is_lower_uuid(name.substr(prefix.size(), 36))) continue;
        std::string staging = std::string(name.substr(0, prefix.size() + 36)) + std::string(kStagingSuffix);
        std::string_view rest = name.substr(prefix.size() + 36);
        if (rest == kStagingSuffix) return staging;
        for (const char* companion : kCompanionSuffixes)
            if (rest == std::string(kStagingSuffix) + companion) return staging;
        // safety_copy_path of a staging file.
        if (rest == "." + std::string(kSafetyCopyExtension)) return staging;
    }
    return std::nullopt;
}

// The existing database file, opened to be copied.
Outcome<std::unique_ptr<Connection>> open_source(const fs::path& source) {
    auto exists = path_exists(source);
    if (!exists) return exists.failure();
    if (!*exists) return fail(os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
    return Connection::open(source, false);
}

// Copies every page of `from` into the empty database `dest`: one committed state of `from`,
// whatever is being written to it meanwhile (a hot journal is rolled back by the first read).
Outcome<void> copy_pages(Connection& from, sqlite3* dest) {
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", from.get(), "main");
    if (backup == nullptr) return fail(sql_error_text(dest, sqlite3_errcode(dest)));
    int stepped = sqlite3_backup_step(backup, -1);
    int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) return fail(sql_error_text(dest, finished != SQLITE_OK ? finished : stepped));
    return {};
}

}  // namespace

Outcome<void> copy_database(const fs::path& source, const fs::path& target) {
    auto from = open_source(source);
    if (!from) return from.failure();
    auto to = Connection::open(target);
    if (!to) return to.failure();
    // The copy is made whole or thrown away by the caller: it needs no journal of its own, and
    // it is flushed to disk once, when it is installed.
    if (auto r = (*to)->execute_batch("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;"); !r) return r;
    return copy_pages(**from, (*to)->get());
}

std::string_view DatabaseImage::bytes() const { return bytes_; }

Outcome<sqlite3*> DatabaseImage::open_memory(const std::string& uri) {
    sqlite3* memory = nullptr;
    int rc =
        sqlite3_open_v2(uri.c_str(), &memory,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    memory_.reset(memory);
    if (rc != SQLITE_OK) return fail(sql_error_text(memory, rc));
    return memory;
}

Outcome<void> DatabaseImage::take_bytes(bool shared) {
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(memory_.get(), "main", &size, shared ? 0 : SQLITE_SERIALIZE_NOCOPY);
    if (data == nullptr) return fail(sql_error_text(nullptr, SQLITE_NOMEM));
    if (shared) copied_.reset(data);
    bytes_ = std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return {};
}

Outcome<DatabaseImage> database_image(const fs::path& source) {
    auto from = open_source(source);
    if (!from) return from.failure();
    // A database of this connection alone.
    DatabaseImage image;
    auto memory = image.open_memory("file:image?vfs=memdb");
    if (!memory) return memory.failure();
    if (auto copied = copy_pages(**from, *memory); !copied) return copied.failure();
    if (auto taken = image.take_bytes(false); !taken) return taken.failure();
    return image;
}

Outcome<DatabaseImage> compacted_image(Connection& conn) {
    // A name shared by the connections of this process (the leading "/"), so that VACUUM INTO
    // writes the database that the image's own connection keeps alive.
    const std::string uri = "file:/compacted-" + new_uuid() + "?vfs=memdb";
    DatabaseImage image;
    if (auto memory = image.open_memory(uri); !memory) return memory.failure();
    auto st = conn.prepare("VACUUM INTO ?1");
    Outcome<void> done = st ? st->bind(uri) : Outcome<void>(st.failure());
    if (done) done = st->run();
    if (!done) return done.failure();
    if (auto taken = image.take_bytes(true); !taken) return taken.failure();
    return image;
}

Outcome<void> check_integrity(Connection& conn) {
    auto st = conn.prepare("PRAGMA integrity_check(1)");
    if (!st) return st.failure();
    if (auto row = st->first_row(); !row) return row.failure();
    auto verdict = st->text(0);
    if (!verdict) return verdict.failure();
    if (*verdict != "ok") return fail(damaged_file_text(*verdict));
    return {};
}

bool remove_companions(const fs::path& file) {
    bool removed = false;
    for (const char* suffix : kCompanionSuffixes)
        if (::unlink(with_suffix(file, suffix).c_str()) == 0) removed = true;
    return removed;
}

void settle_companions(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(with_suffix(file, "-journal"), ec) || fs::exists(with_suffix(file, "-wal"), ec)) {
        // The first read through SQLite rolls a hot journal back, and closing the connection
        // checkpoints a write-ahead log into the file; a file SQLite cannot read is replaced all
        // the same.
        if (auto conn = Connection::open(file, false))
            (void)(*conn)->execute_batch("SELECT COUNT(*) FROM sqlite_schema");
    }
    if (remove_companions(file)) (void)sync_folder(file.parent_path());
}

Outcome<StagingFile> StagingFile::create(const fs::path& dir, std::string_view purpose) {
    // A starting copy of the program that holds the new file already removes it as a killed
    // run's: another name is taken.
    for (int tries = 0; tries < 8; ++tries) {
        StagingFile staging(dir / ("." + std::string(purpose) + "-" + new_uuid() + std::string(kStagingSuffix)));
        // An empty file is an empty database to SQLite, which fills it; it is made for its owner
        // alone, as Connection::open makes a database file.
        staging.held_ =
            UniqueFd(::open(staging.path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!staging.held_) return os_failure(errno);
        if (hold_while_written(staging.held_.get())) {
            staging.owned_ = true;
            return staging;
        }
    }
    return os_failure(EAGAIN);
}

StagingFile::StagingFile(StagingFile&& other) noexcept
    : path_(std::move(other.path_)), held_(std::move(other.held_)), owned_(std::exchange(other.owned_, false)) {}

StagingFile::~StagingFile() {
    if (!owned_) return;
    // SQLite's connections to it are closed: the descriptor that holds it can go.
    held_ = UniqueFd();
    ::unlink(path_.c_str());
    remove_companions(path_);
    ::unlink(safety_copy_path(path_).c_str());
}

Outcome<void> StagingFile::install(const fs::path& target) {
    owned_ = false;
    auto installed = install_replacement(path_, target);
    // No connection has the file open now, whose locks the close of this descriptor would end.
    held_ = UniqueFd();
    if (!installed) {
        remove_companions(path_);
        ::unlink(safety_copy_path(path_).c_str());
    }
    return installed;
}

void remove_staging_leftovers(const fs::path& dir) {
    auto folder = OpenFolder::open(dir);
    if (!folder) return;
    auto names = folder->names();
    // The staging files that no running copy of the program holds first, then what came with
    // those that are gone.
    for (const auto& name : names)
        if (staging_file_of(name) == name) remove_if_abandoned(folder->fd(), name);
    for (const auto& name : names) {
        auto staging = staging_file_of(name);
        struct stat st {};
        if (staging && *staging != name && ::fstatat(folder->fd(), staging->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT)
            ::unlinkat(folder->fd(), name.c_str(), 0);
    }
}

}  // namespace tallyrook
