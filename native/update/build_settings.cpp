/*
 * Turns two build-time macros into the platform name and the key for checking update manifests; a
 * key supplied by the host takes precedence over the built-in one.
 */
#include "update/build_settings.h"

// Both come from the build (native/CMakeLists.txt), for this file alone.
#ifndef TALLYROOK_PLATFORM_KEY
#error "TALLYROOK_PLATFORM_KEY must be defined by the build"
#endif
#ifndef TALLYROOK_UPDATE_PUBLIC_KEY
#error "TALLYROOK_UPDATE_PUBLIC_KEY must be defined by the build (empty for none)"
#endif

namespace tallyrook {

std::string_view platform_key() { return TALLYROOK_PLATFORM_KEY; }

std::optional<PublicKey> built_in_update_key() {
    // Parsed once, on the first call; a setting that doesn't parse gives none.
    static const std::optional<PublicKey> key = public_key_from_hex(TALLYROOK_UPDATE_PUBLIC_KEY);
    return key;
}

std::optional<PublicKey> update_key(const Host& host) {
    if (auto own = host.update_key_override()) return own;
    return built_in_update_key();
}

}  // namespace tallyrook
