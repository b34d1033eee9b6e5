#include "store/connection_cache.h"

#include "store/tournament_db.h"
#include "store/tournament_paths.h"

namespace tallyrook {

namespace fs = std::filesystem;

Outcome<Connection*> get_connection(const Host& host, CacheGuard& cache, const std::string& id) {
    if (auto valid = validate_tournament_id(id); !valid) return valid.failure();
    if (auto found = cache->find(id); found != cache->end()) return found->second.get();
    auto path = tournament_db_path(host, id);
    if (!path) return path.failure();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*path, ec))) return fail(tournament_file_missing_text(id));
    auto conn = open_tournament_db(*path);
    if (!conn) return conn.failure();
    Connection* borrowed = conn->get();
    cache->insert_or_assign(id, Owned<Connection>(std::move(*conn)));
    return borrowed;
}

void cache_insert(CacheGuard& cache, const std::string& id, std::unique_ptr<Connection> conn) {
    cache->insert_or_assign(id, Owned<Connection>(std::move(conn)));
}

void cache_remove(CacheGuard& cache, const std::string& id) { cache->erase(id); }

void cache_close_all(CacheGuard& cache) { cache->clear(); }

}  // namespace tallyrook
