#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyrook {

// Character-level text rules of the spreadsheet export. A character is a Unicode scalar value
// of UTF-8 text; a byte that does not start a well-formed sequence counts as one character.

// The characters of UTF-8 text, and back.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view codes);

// UTF-16 code units stored little-endian, as UTF-8: a surrogate pair becomes its character, a
// surrogate without its partner U+FFFD, and an odd last byte is left out.
std::string utf16le_to_utf8(std::string_view units);

// The 16 Thai combining marks (vowel signs above and below, tone marks and the other
// non-spacing marks): U+0E31, U+0E34 to U+0E3A and U+0E47 to U+0E4E. U+0E33 is not one.
bool is_thai_mark(char32_t c);

// The number of characters of the text.
std::size_t char_count(std::string_view text);

// The text cut to at most n characters without separating a Thai mark from the character
// before it: a cut that would fall before a mark drops the base character with its marks.
std::string truncate_chars(std::string_view text, std::size_t n);

// The width of the widest line in characters, Thai marks not counted. Lines end at line feeds
// (a carriage return before one belongs to the break); a final break opens no further line.
std::size_t text_display_width(std::string_view text);

// The full Unicode lower-case mapping of the text (special mappings and the final form of the
// capital sigma included).
std::string full_lowercase(std::string_view text);

}  // namespace tallyrook
