#pragma once

#include <memory>
#include <string>

#include "core/app_state.h"
#include "core/host.h"
#include "core/outcome.h"
#include "store/connection.h"
#include "store/texts.h"

namespace tallyrook {

// The most connections the cache keeps open, one descriptor each: a new one beyond it closes the
// least recently used (its tournament is reopened, migrations and all, on its next use).
inline constexpr std::size_t kMaxOpenConnections = 256;

// The connection cache as held: only a command that has taken the `connections` lock has one.
using CacheGuard = MarkedLock<ConnectionCache>::Guard;

// The one way into a tournament's database. Validates the id, answers the cached
// connection (no file-system access), or opens, migrates and caches the tournament's file;
// a missing file is never created here. The connection is borrowed while the lock is held and
// until the next get_connection of the same hold, which may close it to make room; commands
// reach it through with_tournament.
Outcome<Connection*> get_connection(const Host& host, CacheGuard& cache, const std::string& id);

// Runs `body(Connection&)` on the tournament's connection while the connection lock is held:
// the lock, the connection and their failures in one place. Answers what the body answers.
template <class F>
auto with_tournament(Host& host, const std::string& tournament_id, F&& body)
    -> decltype(body(std::declval<Connection&>())) {
    auto cache = host.state()->connections.lock();
    if (!cache) return cache.failure();
    auto conn = get_connection(host, *cache, tournament_id);
    if (!conn) return conn.failure();
    return body(**conn);
}

// Stores a connection under the id; one already stored there is closed and replaced, and the
// least recently used are closed beyond kMaxOpenConnections.
void cache_insert(CacheGuard& cache, const std::string& id, std::unique_ptr<Connection> conn);
// Takes the id's entry out and closes its connection; an absent id is no error.
void cache_remove(CacheGuard& cache, const std::string& id);
// Closes every cached connection (before the program file is replaced).
void cache_close_all(CacheGuard& cache);

}  // namespace tallyrook
