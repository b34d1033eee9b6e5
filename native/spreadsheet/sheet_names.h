#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallyrook {

// Sheet names must be unique within a workbook, and spreadsheet programs compare them without
// regard to letter case; they may be at most 31 characters long, may not hold any of the
// characters [ ] : * ? / \ and may not begin or end with an apostrophe.
constexpr std::size_t kSheetNameMaxChars = 31;

// The character, or a space for each of the seven characters a sheet name may not hold.
char32_t blank_forbidden_sheet_char(char32_t c);

// A valid sheet name made of the requested one that differs, under the full Unicode lower-case
// mapping, from every name in `used`: forbidden characters blanked, white space runs made one
// space, apostrophes and white space trimmed from both ends, "Sheet" for nothing left, cut to
// 31 characters, and " (2)", " (3)", ... after the name cut shorter when it is taken. The name
// is added to `used` as returned.
std::string unique_sheet_name(std::string_view requested, std::vector<std::string>& used);

}  // namespace tallyrook
