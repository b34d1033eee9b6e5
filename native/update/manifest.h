#pragma once

// The update manifest: a signed payload that offers a new version of the program, checked here
// and only here. The page fetches the manifest and hands its text over unread; nothing on this
// side touches the network.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/json_writer.h"
#include "core/outcome.h"
#include "update/asset.h"
#include "update/crypto.h"

namespace tallyrook {

// What the page is told of an offered version.
struct UpdateInfo {
    std::string version;
    std::string date;
    std::optional<std::string> notes;
    std::string url;
    std::uint64_t size = 0;
};

void write_json(JsonWriter& w, const UpdateInfo& info);

// An offered version: what the page is told, and the download that installing it takes.
struct VerifiedUpdate {
    UpdateInfo info;
    Asset asset;
};

// Compares dotted version numbers: true when `candidate` is newer than `running`. White space
// around either is ignored; a missing position counts 0, and so does a piece that is not a
// plain unsigned number (an optional "+" and digits, at most 2^64 - 1).
bool is_newer(std::string_view candidate, std::string_view running);

// The numbers of a version text split at every "." (empty pieces kept, counting 0).
std::vector<std::uint64_t> parse_version_parts(std::string_view version);

// This build's download among the platforms of a manifest, or none.
std::optional<Asset> find_platform_asset(const std::map<std::string, Asset>& platforms);

// Checks a manifest text against the publisher's key (none: every signature is refused) and
// the running version. Fails with kManifestInvalid or kManifestNotFromPublisher; answers none
// when there is nothing to offer (another payload format, no newer version, no download for
// this platform).
Outcome<std::optional<VerifiedUpdate>> verify_manifest(std::string_view manifest, std::string_view running_version,
                                                       const std::optional<PublicKey>& key);

// The command: verifies the manifest without any lock, then remembers the offered download
// for install_update, or forgets the one remembered when nothing is offered. A failed check
// leaves the remembered download as it was.
Outcome<std::optional<UpdateInfo>> check_update(Host& host, std::string manifest);

}  // namespace tallyrook
