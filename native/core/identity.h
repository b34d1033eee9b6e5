#pragma once

#include <string_view>

namespace tallyrook {

// The program's identity, compiled in: the main window's title, the version the page asks
// for, and the identifier that names the per-user folders.
inline constexpr const char* kProductName = "Tallyrook";
inline constexpr const char* kVersion = "0.7.6";
inline constexpr const char* kIdentifier = "com.tallyrook";

// The origin of the program's own pages in the desktop program.
inline constexpr std::string_view kAppOrigin = "tallyrook://localhost";

}  // namespace tallyrook
