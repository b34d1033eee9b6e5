#pragma once

#include <string>
#include <string_view>

#include "core/outcome.h"

namespace tallyrook {

// The file system inside a compound file, the container of Excel 97-2003 workbooks: sectors
// chained through an allocation table, a directory of named streams, and small streams kept in
// a mini stream of 64-byte sectors.

// Files larger than this are refused before they are read into memory.
inline constexpr std::size_t kMaxCompoundFileBytes = 128u << 20;

// True when the bytes begin with the compound-file signature.
bool is_compound_file(std::string_view head);

// The content of the stream named by the first of `names` (exact names, such as "Workbook")
// that the file holds.
// Fails with a reader's message for a file that is not a compound file, a broken one, or one
// without such a stream.
Outcome<std::string> read_compound_stream(const std::string& path, std::initializer_list<std::u16string_view> names);

}  // namespace tallyrook
