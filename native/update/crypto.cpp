/*
 * Wraps libsodium to decode base64url and hex keys, check detached signatures and hash with
 * SHA-256. Functions that call the library run ensure_sodium first, and malformed text gives
 * nullopt rather than an exception.
 */
#include "update/crypto.h"

#include <sodium.h>

#include <stdexcept>

namespace tallyrook {

namespace {

// libsodium must be set up once before its first use; it is safe to call from any thread.
void ensure_sodium() {
    // sodium_init returns 1 when already set up, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64url(std::string_view text) {
    ensure_sodium();
    // Four characters decode to 3 bytes; the extra 3 cover an unpadded tail: 6 characters get 6
    // bytes of room and fill 4.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    // Without an end pointer, any character it stops at (padding included) is an error.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

bool verify_signature(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
                      const PublicKey& key) {
    ensure_sodium();
    // The library call takes no signature length, so a span of another size must be turned away
    // first.
    if (signature.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    ensure_sodium();
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
    return hex_lower(digest);
}

std::optional<PublicKey> public_key_from_hex(std::string_view hex) {
    ensure_sodium();
    PublicKey key{};
    std::size_t length = 0;
    const char* end = nullptr;
    // Needs two digits per key byte; given an end pointer, sodium_hex2bin stops at a non-hex
    // character without failing, hence the length and end checks.
    if (hex.size() != key.size() * 2 ||
        sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
        length != key.size() || end != hex.data() + hex.size())
        return std::nullopt;
    return key;
}

}  // namespace tallyrook
