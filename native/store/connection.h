#pragma once

#include <memory>

#include <sqlite3.h>

namespace tallyrook {

// One open tournament database. Closing happens when the owner drops it.
class Connection {
  public:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* get() const { return db_.get(); }

  private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

}  // namespace tallyrook
