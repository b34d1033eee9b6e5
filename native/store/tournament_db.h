#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "store/connection.h"
#include "store/texts.h"

namespace tallyrook {

inline constexpr const char* kLegacyTournamentName = "ข้อมูลเก่า";

// The CREATE batch of the fourteen tables, and the index batch that runs after the migrations.
extern const char* const kCreateTablesSql;
extern const char* const kCreateIndexesSql;

// Opens or creates a tournament file and brings it to the current schema: foreign keys on, a
// file whose schema holds a trigger or a view refused (untrusted_schema_text), every missing
// table created, the one-time copy of a pre-0.6.0 file taken, the twelve
// migrations run and the indexes of the hot reads made. Every step is guarded or
// repeatable, so an open of a current file changes nothing that matters. On failure the
// connection is closed; what earlier steps wrote stays written.
Outcome<std::unique_ptr<Connection>> open_tournament_db(const std::filesystem::path& path);

// Whether `table` (one of the schema's fixed names) has a column named `column`.
Outcome<bool> column_exists(Connection& conn, std::string_view table, std::string_view column);

// The integer in the first column of the one row a COUNT(*) query yields.
Outcome<std::int64_t> count_query(Connection& conn, const std::string& sql);

// Where the pre-0.6.0 copy of the file at `path` goes: its last extension replaced by
// "before-0.6.0.db.bak".
inline constexpr std::string_view kSafetyCopyExtension = "before-0.6.0.db.bak";
std::filesystem::path safety_copy_path(const std::filesystem::path& path);

}  // namespace tallyrook
