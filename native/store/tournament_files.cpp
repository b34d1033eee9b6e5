#include "store/tournament_files.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/text.h"
#include "model/uuid.h"
#include "store/connection_cache.h"
#include "store/tournament_db.h"
#include "store/tournament_paths.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

bool exists_at(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void remove_quietly(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(fs::path(file.string() + "-journal"), ec);
}

// The id of the file's first tournament row, in insertion order (the same row the listing shows).
Outcome<std::string> first_tournament_id(Connection& conn) {
    auto st = conn.prepare("SELECT id FROM tournaments ORDER BY rowid LIMIT 1");
    if (!st) return st.failure();
    if (auto row = st->first_row(); !row) return row.failure();
    return st->text(0);
}

}  // namespace

Outcome<void> delete_tournament(Host& host, std::string id) {
    auto path = tournament_db_path(host, id);
    if (!path) return path.failure();
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    cache_remove(*cache, id);
    if (!exists_at(*path)) return {};
    if (::unlink(path->c_str()) != 0) return fail(os_error_text(std::error_code(errno, std::generic_category())));
    return {};
}

Outcome<void> backup_database(Host& host, std::string tournament_id, std::string dest_path) {
    auto path = tournament_db_path(host, tournament_id);
    if (!path) return path.failure();
    fs::path dest(dest_path);
    if (!dest.is_absolute()) return fail(relative_path_text(dest_path));
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    cache_remove(*cache, tournament_id);
    std::error_code ec;
    // A copy onto the tournament file itself would truncate it first; it changes nothing.
    if (exists_at(dest) && exists_at(*path) && fs::equivalent(*path, dest, ec)) return {};
    fs::copy_file(*path, dest, fs::copy_options::overwrite_existing, ec);
    if (ec) return fail(os_error_text(ec));
    return {};
}

Outcome<void> restore_database(Host& host, std::string src_path) {
    fs::path src(src_path);
    if (!src.is_absolute()) return fail(relative_path_text(src_path));
    auto dir = tournaments_dir(host);
    if (!dir) return dir.failure();

    // Work on a copy under a name the listing passes over, so the chosen file stays as it was.
    fs::path temp = *dir / (".restore-" + new_uuid() + ".tmp");
    std::error_code ec;
    fs::copy_file(src, temp, ec);
    if (ec) {
        remove_quietly(temp);
        return fail(os_error_text(ec));
    }
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);

    std::string id;
    {
        auto conn = open_tournament_db(temp);
        // The chosen file itself is the untouched pre-0.6.0 original: no copy of the copy is kept.
        remove_quietly(safety_copy_path(temp));
        if (!conn) {
            remove_quietly(temp);
            return conn.failure();
        }
        auto first = first_tournament_id(**conn);
        if (!first) {
            conn->reset();
            remove_quietly(temp);
            return fail(kNotTournamentFileText);
        }
        id = std::move(first).value();
    }
    auto path = tournament_db_path(host, id);
    if (!path) {
        remove_quietly(temp);
        return path.failure();
    }
    auto cache = host.state()->connections.lock();
    if (!cache) {
        remove_quietly(temp);
        return cache.failure();
    }
    cache_remove(*cache, id);
    fs::rename(temp, *path, ec);
    if (ec) {
        remove_quietly(temp);
        return fail(os_error_text(ec));
    }
    return {};
}

}  // namespace tallyrook
