#pragma once

namespace tallyrook {

// The program's identity, compiled in: the main window's title, the version the page asks
// for, and the identifier that names the per-user folders.
inline constexpr const char* kProductName = "Tallyrook";
inline constexpr const char* kVersion = "0.7.6";
inline constexpr const char* kIdentifier = "com.tallyrook";

}  // namespace tallyrook
