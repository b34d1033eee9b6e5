#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace tallyrook {

// Replaces every ill-formed UTF-8 sequence with U+FFFD (one per maximal ill-formed subpart),
// so text read from outside can always be shown and sent.
std::string utf8_lossy(std::string_view bytes);

// True when the bytes are well-formed UTF-8 throughout.
bool is_utf8(std::string_view bytes);

// True for the characters with the Unicode White_Space property.
bool is_unicode_whitespace(char32_t c);

// The text without the Unicode white space at both ends (ill-formed UTF-8 is never trimmed).
std::string_view trim_whitespace(std::string_view text);

// The text split at every Unicode white-space character, empty pieces dropped and the rest
// joined with one U+0020 space: no white space at either end and every inner run reduced to
// one space. Nothing else changes (no case folding, no Unicode normalisation); ill-formed
// UTF-8 counts as non-white.
std::string collapse_whitespace(std::string_view text);

// The operating system's message for a failed file step, ending " (os error N)".
std::string os_error_text(const std::error_code& ec);

}  // namespace tallyrook
