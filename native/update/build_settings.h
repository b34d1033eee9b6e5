#pragma once

// What the build fixes about updates: the platform whose download this program takes from a
// manifest, and the publisher's key that manifests must be signed with.

#include <optional>
#include <string_view>

#include "core/host.h"
#include "update/crypto.h"

namespace tallyrook {

// The build target's platform key, such as "linux-x86_64".
std::string_view platform_key();

// The key of the build setting TALLYROOK_UPDATE_PUBLIC_KEY; none when the build has none.
std::optional<PublicKey> built_in_update_key();

// The key that manifests must be signed with in this host: its own when it takes one, else
// the built-in one.
std::optional<PublicKey> update_key(const Host& host);

}  // namespace tallyrook
