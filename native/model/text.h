#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace tallyrook {

// Replaces every ill-formed UTF-8 sequence with U+FFFD (one per maximal ill-formed subpart),
// so text read from outside can always be shown and sent.
std::string utf8_lossy(std::string_view bytes);

// The operating system's message for a failed file step, ending " (os error N)".
std::string os_error_text(const std::error_code& ec);

}  // namespace tallyrook
