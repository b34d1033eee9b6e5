#pragma once

#include <string_view>
#include <vector>

#include "core/outcome.h"
#include "store/connection.h"

namespace tallyrook {

// Runs the connection's cached statement for `sql` with the values bound to ?1, ?2, ... and
// reads every row into a record of its own, in row order, with `read(RowReader&, T&)` (one
// reader per record keeps its column order in one place). The first row that does not read
// ends the reading with its failure.
//
//   read_rows<Sponsor>(db, "SELECT id, name, amount FROM sponsors WHERE tournament_id = ?1",
//                      [](RowReader& row, Sponsor& s) { row >> s.id >> s.name >> s.amount; }, id);
template <class T, class Read, class... V>
Outcome<std::vector<T>> read_rows(Connection& db, std::string_view sql, Read&& read, const V&... values) {
    auto st = db.cached(sql);
    if (!st) return st.failure();
    if (auto b = st->bind(values...); !b) return b.failure();
    std::vector<T> rows;
    auto walked = st->each_row([&]() -> Outcome<void> {
        T record{};
        RowReader row(*st);
        read(row, record);
        if (auto r = row.result(); !r) return r;
        rows.push_back(std::move(record));
        return {};
    });
    if (!walked) return walked.failure();
    return rows;
}

}  // namespace tallyrook
