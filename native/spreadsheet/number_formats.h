#pragma once

#include <cstdint>
#include <string_view>

namespace tallyrook {

// Whether a number shown through this format is a date, a time or a duration. Spreadsheet files
// store such values as plain numbers and only their cell's number format tells them apart.

// The built-in formats known by id alone: the general date and time formats (14 to 22, 45 to
// 47), the East Asian ones (27 to 36, 50 to 58) and the Thai ones (71 to 81).
bool is_date_format_id(std::uint32_t id);

// A format code that shows a day, month, year, hour, minute or second: one of the letters
// d, m, y, h, s (either case) outside quoted text, escaped characters and bracketed colours or
// conditions, or an elapsed-time bracket such as [h].
bool is_date_format_code(std::string_view code);

}  // namespace tallyrook
