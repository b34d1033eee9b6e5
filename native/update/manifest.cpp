/*
 * Turns a manifest text into an answer about updating. The text is read as an envelope of two
 * base64url strings, the signature is checked over the decoded payload bytes, and only then are
 * those bytes read as JSON. Version and platform decide whether the payload offers anything. A
 * faulty text becomes a failure, while a sound one with nothing to offer becomes an empty
 * optional. Only check_update touches host state: it stores or clears the download that a later
 * install uses.
 */
#include "update/manifest.h"

#include <charconv>
#include <limits>

#include "core/identity.h"
#include "core/text.h"
#include "model/json_text.h"
#include "update/build_settings.h"
#include "update/texts.h"

namespace tallyrook {

namespace {

using json_text::Field;
using json_text::Reader;
using json_text::RecordShape;

// Arrays and objects may nest 127 levels deep, skipped values included.
constexpr int kMaxNesting = 127;

struct Manifest {
    std::string payload;
    std::string signature;
};

// `v` is wider than the format allows, so that a number beyond 32 bits can be read first and then
// refused by payload_shape.
struct Payload {
    std::uint64_t v = 0;
    std::string version;
    std::string date;
    std::optional<std::string> notes;
    std::map<std::string, Asset> platforms;
};

// The order of the fields is part of the format: a record may also come as an array, such as
// ["download/tallyrook-new","ab",5], whose values are taken by position.
void read_asset(Reader& in, Asset& out) {
    static const RecordShape<Asset> shape{
        "Asset",
        {
            Field<Asset>::required("url", [](Reader& r, Asset& a) { a.url = r.string(); }),
            Field<Asset>::required("sha256", [](Reader& r, Asset& a) { a.sha256 = r.string(); }),
            Field<Asset>::required("size", [](Reader& r, Asset& a) { a.size = r.u64(); }),
        }};
    in.record(shape, out);
}

// The array form of a payload follows this field order too, so moving a field changes which texts
// are accepted. The shape is static because callers get a reference to it.
const RecordShape<Payload>& payload_shape() {
    static const RecordShape<Payload> shape{
        "Payload",
        {
            Field<Payload>::required("v",
                                     [](Reader& r, Payload& p) {
                                         p.v = r.u64();
                                         // 4294967295 passes here and later counts as an unknown
                                         // format with nothing to offer; 4294967296 makes the
                                         // whole manifest invalid.
                                         if (p.v > std::numeric_limits<std::uint32_t>::max())
                                             throw json_text::Fault{"invalid value: expected u32"};
                                     }),
            Field<Payload>::required("version", [](Reader& r, Payload& p) { p.version = r.string(); }),
            Field<Payload>::required("date", [](Reader& r, Payload& p) { p.date = r.string(); }),
            Field<Payload>::optional("notes", [](Reader& r, Payload& p) { p.notes = r.optional_string(); }),
            Field<Payload>::required("platforms",
                                     [](Reader& r, Payload& p) {
                                         // Every entry must be an asset; a key given twice keeps its last entry.
                                         r.entries([&p](Reader& e, std::string key) {
                                             Asset asset;
                                             read_asset(e, asset);
                                             // A plain insert would keep the first of two equal
                                             // keys instead of the last.
                                             p.platforms.insert_or_assign(std::move(key), std::move(asset));
                                         });
                                     }),
        }};
    return shape;
}

const RecordShape<Manifest>& manifest_shape() {
    static const RecordShape<Manifest> shape{
        "Manifest",
        {
            Field<Manifest>::required("payload", [](Reader& r, Manifest& m) { m.payload = r.string(); }),
            Field<Manifest>::required("signature", [](Reader& r, Manifest& m) { m.signature = r.string(); }),
        }};
    return shape;
}

// Envelope and payload both go through here, so each gets the full nesting limit for itself, and
// text after the record other than white space is a fault.
template <class R>
Outcome<R> read_whole(std::string_view text, const RecordShape<R>& shape) {
    return json_text::read_document(Reader(text, kMaxNesting), [&shape](Reader& in) {
        R out{};
        in.record(shape, out);
        return out;
    });
}

std::uint64_t version_piece(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::uint64_t value = 0;
    // The emptiness test has to come first, since front() needs a character. After one "+" is
    // removed a digit must follow, so "++8" counts 0.
    if (piece.empty() || piece.front() < '0' || piece.front() > '9') return 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Stopping early counts as no number: "7-rc1" parses 7 but ends at "-", giving 0. A value
    // beyond 64 bits sets `ec` and gives 0 as well.
    if (ec != std::errc() || end != piece.data() + piece.size()) return 0;
    return value;
}

}  // namespace

void write_json(JsonWriter& w, const UpdateInfo& info) {
    w.begin_object();
    w.member("version", info.version).member("date", info.date).member("notes", info.notes);
    w.member("url", info.url).member("size", info.size);
    w.end_object();
}

std::vector<std::uint64_t> parse_version_parts(std::string_view version) {
    std::vector<std::uint64_t> parts;
    while (true) {
        auto dot = version.find('.');
        parts.push_back(version_piece(version.substr(0, dot)));
        // Must come before the prefix is removed: npos + 1 wraps to 0, so nothing would be cut off
        // and the loop would not end.
        if (dot == std::string_view::npos) return parts;
        version.remove_prefix(dot + 1);
    }
}

bool is_newer(std::string_view candidate, std::string_view running) {
    auto a = parse_version_parts(trim_whitespace(candidate));
    auto b = parse_version_parts(trim_whitespace(running));
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        std::uint64_t x = i < a.size() ? a[i] : 0;
        std::uint64_t y = i < b.size() ? b[i] : 0;
        // The first differing position decides. For "0.8" against "0.7.6" that is 8 against 7, and
        // the 6 is not looked at.
        if (x != y) return x > y;
    }
    return false;
}

std::optional<Asset> find_platform_asset(const std::map<std::string, Asset>& platforms) {
    auto it = platforms.find(std::string(platform_key()));
    if (it == platforms.end()) return std::nullopt;
    return it->second;
}

Outcome<std::optional<VerifiedUpdate>> verify_manifest(std::string_view manifest, std::string_view running_version,
                                                       const std::optional<PublicKey>& key) {
    // The reader's own messages never leave: every fault of the text is the one text.
    auto envelope = read_whole(manifest, manifest_shape());
    if (!envelope) return fail(kManifestInvalid);
    auto payload_bytes = decode_base64url(envelope->payload);
    if (!payload_bytes) return fail(kManifestInvalid);
    auto signature = decode_base64url(envelope->signature);
    // A wrong length is a fault of the text, reported as invalid rather than as a foreign
    // signature.
    if (!signature || signature->size() != 64) return fail(kManifestInvalid);
    // The signature covers the payload bytes, and is checked before they are read.
    if (!key || !verify_signature(*payload_bytes, *signature, *key)) return fail(kManifestNotFromPublisher);

    std::string_view payload_text(reinterpret_cast<const char*>(payload_bytes->data()), payload_bytes->size());
    // The signature vouches for bytes, not for text, so the encoding is checked before the JSON
    // reader sees them.
    if (!is_utf8(payload_text)) return fail(kManifestInvalid);
    auto payload = read_whole(payload_text, payload_shape());
    if (!payload) return fail(kManifestInvalid);

    // Reached only when the payload fits the shape above, so another format that lacks a required
    // field is invalid rather than "nothing to offer".
    if (payload->v != 1) return std::optional<VerifiedUpdate>();
    if (!is_newer(payload->version, running_version)) return std::optional<VerifiedUpdate>();
    auto asset = find_platform_asset(payload->platforms);
    if (!asset) return std::optional<VerifiedUpdate>();
    VerifiedUpdate update{
        UpdateInfo{payload->version, payload->date, payload->notes, asset->url, asset->size},
        *asset,
    };
    return std::optional<VerifiedUpdate>(std::move(update));
}

Outcome<std::optional<UpdateInfo>> check_update(Host& host, std::string manifest) {
    auto verified = verify_manifest(manifest, kVersion, update_key(host));
    // Returning before the state is locked is what keeps an earlier offer installable after a
    // failed check.
    if (!verified) return verified.failure();
    auto pending = host.state()->pending_update.lock();
    if (!pending) return pending.failure();
    Owned<Asset>& remembered = **pending;
    // The outer level of `verified` is success or failure, already settled above; the inner one
    // says whether there is an offer.
    if (!*verified) {
        remembered.reset();
        return std::optional<UpdateInfo>();
    }
    remembered = Owned<Asset>(std::make_unique<Asset>((*verified)->asset));
    return std::optional<UpdateInfo>(std::move((*verified)->info));
}

}  // namespace tallyrook
