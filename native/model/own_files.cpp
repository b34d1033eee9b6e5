#include "model/own_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/data_dir.h"
#include "model/texts.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// The path with "." and ".." taken out and no separator at its end.
fs::path tidy(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();
    return normal;
}

// Where a write of `path` lands: its folder with every symbolic link resolved (as far as the
// folder exists), joined with its last component. The last component is not followed: a write
// replaces the entry of that name, never what a link there points to.
fs::path location_of(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    if (ec) folder = absolute.parent_path();
    return tidy(folder / absolute.filename());
}

bool is_within(const fs::path& path, const fs::path& folder) {
    auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// Entries of the data directory that the program keeps, with what it adds to their names
// (replacements "<name>.tmp-<digits>", SQLite's "-journal", "-wal" and "-shm", retired names
// "-<n>.db").
bool is_own_entry(const std::string& name) {
    if (name == kWriteProbeName) return true;
    for (const char* own : {kConfigFileName, kPrizeFormulaFileName, kLegacyDatabaseName, kRetiredLegacyStem})
        if (name.starts_with(own)) return true;
    return false;
}

// The program's own places, each as location_of gives it.
struct OwnPlaces {
    std::vector<fs::path> data_dirs;
    std::vector<fs::path> program_files;

    explicit OwnPlaces(const Host& host) {
        for (const auto& dir : data_dir_candidates(host)) data_dirs.push_back(location_of(dir));
        if (auto program = host.executable_path()) {
            fs::path file = location_of(*program);
            std::error_code ec;
            if (fs::path real = fs::canonical(*program, ec); !ec) file = real;
            for (const auto& p :
                 {file, beside_program(file, kNewProgramExtension), beside_program(file, kOldProgramExtension)})
                program_files.push_back(p);
        }
    }

    bool hold(const fs::path& location) const {
        if (std::find(program_files.begin(), program_files.end(), location) != program_files.end()) return true;
        for (const auto& dir : data_dirs) {
            if (location == dir || is_within(location, dir / kTournamentsFolderName)) return true;
            if (location.parent_path() == dir && is_own_entry(location.filename().string())) return true;
        }
        return false;
    }

    // Whether another name of the file `target` (its device and inode) is one of the program's
    // own files: the program files, the data directories' own entries and the tournament files.
    bool hold_file(const struct stat& target) const {
        auto same = [&target](const fs::path& p) {
            struct stat st {};
            return ::stat(p.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino;
        };
        if (std::any_of(program_files.begin(), program_files.end(), same)) return true;
        for (const auto& dir : data_dirs) {
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
                if (is_own_entry(it->path().filename().string()) && same(it->path())) return true;
            for (fs::directory_iterator it(dir / kTournamentsFolderName, ec), end; !ec && it != end; it.increment(ec))
                if (same(it->path())) return true;
        }
        return false;
    }
};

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

Outcome<fs::path> file_to_write(const Host& host, std::string_view path) {
    auto file = file_to_read(path);
    if (!file) return file;
    const OwnPlaces own(host);
    bool refused = own.hold(location_of(*file));
    // What already exists there may be another name of an own file: a symbolic link to one, or a
    // hard link (only a file with more than one name can be that).
    std::error_code ec;
    if (fs::path real = fs::canonical(*file, ec); !refused && !ec) refused = own.hold(real);
    struct stat st {};
    if (!refused && ::stat(file->c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
        refused = own.hold_file(st);
    if (refused) return fail(own_file_target_text(path));
    return file;
}

}  // namespace tallyrook
