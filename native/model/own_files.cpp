#include "model/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/data_dir.h"
#include "model/texts.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// A file or folder as the system knows it, however it is reached.
struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

Identity identity_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// What `path` leads to, following symbolic links.
std::optional<Identity> identity_at(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return identity_of(st);
}

template <class T>
bool holds(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Entries of the data directory that the program keeps, with what it adds to their names
// (SQLite's "-journal", "-wal" and "-shm", retired names "-<n>.db"), and the files it writes
// under its temporary names.
bool is_own_entry(const std::string& name) {
    if (name == kWriteProbeName || name == kTournamentsFolderName || is_own_temporary_name(name)) return true;
    for (const char* own : {kConfigFileName, kPrizeFormulaFileName, kLegacyDatabaseName, kRetiredLegacyStem})
        if (name.starts_with(own)) return true;
    return false;
}

// The program's own places, by identity.
class OwnPlaces {
  public:
    explicit OwnPlaces(const Host& host) {
        for (const auto& dir : data_dir_candidates(host)) {
            auto data = identity_at(dir);
            if (!data) {
                // A data directory that does not exist yet is kept free by its name.
                name_in_folder(dir);
                continue;
            }
            data_dirs_.push_back(*data);
            files_.push_back(*data);
            add_entries(dir, is_own_entry);
            if (auto tournaments = identity_at(dir / kTournamentsFolderName)) {
                tournament_dirs_.push_back(*tournaments);
                add_entries(dir / kTournamentsFolderName, [](const std::string&) { return true; });
            }
        }
        if (auto program = host.executable_path()) {
            for (const auto& file : {*program, beside_program(*program, kNewProgramExtension),
                                     beside_program(*program, kOldProgramExtension)}) {
                name_in_folder(file);
                if (auto id = identity_at(file)) files_.push_back(*id);
            }
        }
    }

    // Whether the entry `name` of the open folder `dir` is one of the program's own.
    bool hold(int dir, const std::string& name) const {
        struct stat st {};
        if (::fstat(dir, &st) != 0) return false;
        const Identity folder = identity_of(st);
        if (within_tournaments(dir, folder)) return true;
        if (holds(data_dirs_, folder) && is_own_entry(name)) return true;
        if (holds(names_, std::pair(folder, name))) return true;
        // What is there already may be another name of an own file: a hard link, the same file
        // through a bind mount, or a symbolic link to one.
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (holds(files_, identity_of(st))) return true;
        return S_ISLNK(st.st_mode) && ::fstatat(dir, name.c_str(), &st, 0) == 0 && holds(files_, identity_of(st));
    }

  private:
    // The entry's folder and name, whether or not the entry exists.
    void name_in_folder(const fs::path& path) {
        if (auto folder = identity_at(path.parent_path())) names_.emplace_back(*folder, path.filename().string());
    }

    template <class Pred>
    void add_entries(const fs::path& dir, Pred own) {
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (own(it->path().filename().string()))
                if (auto id = identity_at(it->path())) files_.push_back(*id);
    }

    // Whether the open folder `dir` (which is `here`) is a `tournaments` folder or lies anywhere
    // inside one: its ancestors are walked up through "..".
    bool within_tournaments(int dir, Identity here) const {
        UniqueFd ancestor;
        for (int at = dir;;) {
            if (holds(tournament_dirs_, here)) return true;
            if (tournament_dirs_.empty()) return false;
            UniqueFd above{::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)};
            struct stat st {};
            if (!above || ::fstat(above.get(), &st) != 0) return false;
            if (identity_of(st) == here) return false;  // the root
            here = identity_of(st);
            ancestor = std::move(above);
            at = ancestor.get();
        }
    }

    std::vector<Identity> data_dirs_;
    std::vector<Identity> tournament_dirs_;
    std::vector<Identity> files_;
    std::vector<std::pair<Identity, std::string>> names_;
};

// The folder part and the last name of a path as the system reads it ("a/b" -> "a", "b";
// "b" -> "", "b"; "/b" -> "/", "b"; "a/" -> "a", "").
std::pair<fs::path, std::string> split(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {fs::path(), path};
    return {fs::path(slash == 0 ? "/" : path.substr(0, slash)), path.substr(slash + 1)};
}

}  // namespace

fs::path beside_program(const fs::path& program, std::string_view extension) {
    fs::path path = program;
    path.replace_extension(extension);
    return path;
}

Outcome<fs::path> file_to_read(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return fail(path_with_nul_text(path));
    return fs::path(std::string(path));
}

Outcome<void> WriteTarget::replace(std::string_view bytes, mode_t mode) const {
    if (!folder_) return folder_.failure();
    return folder_->replace(name_, bytes, mode);
}

Outcome<WriteTarget> file_to_write(const Host& host, std::string_view path) {
    auto file = file_to_read(path);
    if (!file) return file.failure();
    auto [dir, name] = split(std::string(path));
    auto folder = OpenFolder::open(dir);
    // The folder is checked on the handle the file will be written through.
    if (folder && OwnPlaces(host).hold(folder->fd(), name)) return fail(own_file_target_text(path));
    return WriteTarget(std::move(*file), std::move(name), std::move(folder));
}

}  // namespace tallyrook
