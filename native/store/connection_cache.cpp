#include "store/connection_cache.h"

#include <algorithm>
#include <atomic>

#include "store/tournament_db.h"
#include "store/tournament_paths.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

// Ticks of use, in the order connections are handed out (every cache, one clock).
std::atomic<std::uint64_t> use_clock = 0;

Connection* mark_used(Connection* conn) {
    conn->mark_used(++use_clock);
    return conn;
}

// Closes the least recently used connections until one more fits under the bound. Every
// connection is used under the lock, and none is held past the next get_connection, so none
// closed here is in use.
void make_room(CacheGuard& cache) {
    while (cache->size() >= kMaxOpenConnections) {
        auto oldest = std::min_element(cache->begin(), cache->end(), [](const auto& a, const auto& b) {
            return a.second->last_use() < b.second->last_use();
        });
        cache->erase(oldest);
    }
}

}  // namespace

Outcome<Connection*> get_connection(const Host& host, CacheGuard& cache, const std::string& id) {
    if (auto valid = validate_tournament_id(id); !valid) return valid.failure();
    if (auto found = cache->find(id); found != cache->end()) return mark_used(found->second.get());
    auto path = tournament_db_path(host, id);
    if (!path) return path.failure();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(*path, ec))) return fail(tournament_file_missing_text(id));
    make_room(cache);
    auto conn = open_tournament_db(*path);
    if (!conn) return conn.failure();
    Connection* borrowed = mark_used(conn->get());
    cache->insert_or_assign(id, Owned<Connection>(std::move(*conn)));
    return borrowed;
}

void cache_insert(CacheGuard& cache, const std::string& id, std::unique_ptr<Connection> conn) {
    cache->erase(id);
    make_room(cache);
    mark_used(conn.get());
    cache->insert_or_assign(id, Owned<Connection>(std::move(conn)));
}

void cache_remove(CacheGuard& cache, const std::string& id) { cache->erase(id); }

void cache_close_all(CacheGuard& cache) { cache->clear(); }

}  // namespace tallyrook
