#pragma once

// An update publisher made by a test: an Ed25519 key pair of its own (never a committed key)
// and manifests signed with it.

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "update/build_settings.h"
#include "update/crypto.h"

namespace tallyrook::testing {

// Unpadded base64url of the bytes.
inline std::string base64url(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.find('\0'));
    return out;
}

class Publisher {
  public:
    Publisher() {
        if (sodium_init() < 0) throw std::runtime_error("libsodium");
        crypto_sign_keypair(key_.data(), secret_);
    }
    const PublicKey& key() const { return key_; }
    std::string key_hex() const { return hex_lower(key_); }

    // The base64url signature of exactly these bytes.
    std::string sign(std::string_view message) const {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret_);
        return base64url(signature);
    }

    // The envelope of a payload text, signed over the payload bytes.
    std::string manifest(std::string_view payload) const { return envelope(base64url(payload), sign(payload)); }

    static std::string envelope(const std::string& payload, const std::string& signature) {
        return nlohmann::json{{"payload", payload}, {"signature", signature}}.dump();
    }

  private:
    PublicKey key_{};
    unsigned char secret_[crypto_sign_SECRETKEYBYTES]{};
};

// A payload offering `version` with one download for this build's platform, keys in the order
// v, version, date, notes, platforms.
inline nlohmann::ordered_json offer(const std::string& version, const std::string& sha256, std::uint64_t size,
                            const std::string& url = "download/tallyrook-new") {
    return nlohmann::ordered_json{{"v", 1},
            {"version", version},
            {"date", "2026-01-05"},
            {"notes", "แก้ไขการพิมพ์"},
            {"platforms",
             nlohmann::ordered_json{
                 {std::string(platform_key()), nlohmann::ordered_json{{"url", url}, {"sha256", sha256}, {"size", size}}}}}};
}

}  // namespace tallyrook::testing
