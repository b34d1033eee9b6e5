#include "store/tournament_files.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/command.h"
#include "core/text.h"
#include "model/file_io.h"
#include "model/own_files.h"
#include "model/texts.h"
#include "store/connection_cache.h"
#include "store/database_files.h"
#include "store/tournament_db.h"
#include "store/tournament_paths.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

bool exists_at(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Whether `path` names an entry of the folder `dir`, however either is spelled.
bool lies_in(const fs::path& path, const fs::path& dir) {
    std::error_code ec;
    return fs::equivalent(path.parent_path(), dir, ec);
}

// The id of the file's first tournament row, in insertion order (the same row the listing shows).
Outcome<std::string> first_tournament_id(Connection& conn) {
    auto st = conn.prepare("SELECT id FROM tournaments ORDER BY rowid LIMIT 1");
    if (!st) return st.failure();
    if (auto row = st->first_row(); !row) return row.failure();
    return st->text(0);
}

// Copies a file chosen for a restore into `staging`. A file of the tournaments folder may be in
// use by a command: it is read while the connection lock keeps every command out.
Outcome<void> copy_restore_source(Host& host, const fs::path& src, const fs::path& staging) {
    if (!lies_in(src, staging.parent_path())) return copy_database(src, staging);
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    return copy_database(src, staging);
}

// The tournament id of a staged copy that passed SQLite's integrity check, the trigger and view
// check and the migrations.
Outcome<std::string> check_staged_copy(const fs::path& staging) {
    {
        auto plain = Connection::open(staging, false);
        if (!plain) return plain.failure();
        if (auto r = check_integrity(**plain); !r) return r.failure();
    }
    auto conn = open_tournament_db(staging);
    if (!conn) return conn.failure();
    auto first = first_tournament_id(**conn);
    if (!first) return fail(kNotTournamentFileText);
    return first;
}

}  // namespace

Outcome<void> delete_tournament(Host& host, std::string id) {
    auto path = tournament_db_path(host, id);
    if (!path) return path.failure();
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    cache_remove(*cache, id);
    if (exists_at(*path) && ::unlink(path->c_str()) != 0)
        return fail(os_error_text(std::error_code(errno, std::generic_category())));
    // A journal left without its file would be taken for the journal of the next file of that name.
    remove_companions(*path);
    return {};
}

Outcome<void> backup_database(Host& host, std::string tournament_id, std::string dest_path) {
    auto path = tournament_db_path(host, tournament_id);
    if (!path) return path.failure();
    auto chosen = file_to_write(host, dest_path);
    if (!chosen) return chosen.failure();
    if (!chosen->path().is_absolute()) return fail(relative_path_text(dest_path));

    // The image of the tournament, one committed state, is taken under the lock; writing it to
    // the chosen place (a USB stick, a network share, either maybe slow) holds no other command.
    auto image = [&]() -> Outcome<DatabaseImage> {
        auto cache = host.state()->connections.lock();
        if (!cache) return cache.failure();
        cache_remove(*cache, tournament_id);
        return database_image(*path);
    }();
    if (!image) return image.failure();
    // The copy replaces the target whole in one rename, so a crash, or an end of the program
    // that does not wait for a share that does not answer, leaves the previous backup as it was.
    // It holds what the tournament's file holds (phone and ID numbers, medical notes) and is, as
    // that file, for its owner alone, also where it replaces a file that others could read.
    if (auto written = chosen->replace(image->bytes(), 0600); !written)
        return fail(write_failure_text(written.failure()));
    return {};
}

Outcome<void> restore_database(Host& host, std::string src_path) {
    auto chosen = file_to_read(src_path);
    if (!chosen) return chosen.failure();
    const fs::path& src = *chosen;
    if (!src.is_absolute()) return fail(relative_path_text(src_path));
    auto dir = tournaments_dir(host);
    if (!dir) return dir.failure();

    // The chosen file is read through SQLite into a copy under a name the listing passes over;
    // the copy is checked and migrated there, and renamed into place only when it is sound. The
    // chosen file itself is never changed.
    auto staging = StagingFile::create(*dir, "restore");
    if (!staging) return staging.failure();
    std::string id;
    {
        auto copied = copy_restore_source(host, src, staging->path());
        Outcome<std::string> checked =
            copied ? check_staged_copy(staging->path()) : Outcome<std::string>(copied.failure());
        // The chosen file itself is the untouched pre-0.6.0 original: no copy of the copy is kept.
        ::unlink(safety_copy_path(staging->path()).c_str());
        if (!checked) return checked.failure();
        id = std::move(checked).value();
    }
    // The chosen file is read (a staged copy that is cut short is removed at the next start):
    // from here on the program ends only after the copy has replaced the tournament's file.
    begin_changes();
    auto path = tournament_db_path(host, id);
    if (!path) return path.failure();
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    cache_remove(*cache, id);
    settle_companions(*path);
    return staging->install(*path);
}

}  // namespace tallyrook
