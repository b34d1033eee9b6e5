#pragma once

// The checks of an update on libsodium: strict unpadded base64url, Ed25519 signatures and
// SHA-256 digests.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyrook {

using PublicKey = std::array<std::uint8_t, 32>;

// The bytes of unpadded base64url text (the URL-safe alphabet only: no "=", "+", "/" or white
// space; a last group of one character, or unused bits that are not zero, are errors).
std::optional<std::vector<std::uint8_t>> decode_base64url(std::string_view text);

// Whether `signature` (64 bytes) is the key's Ed25519 signature of exactly `message`.
bool verify_signature(std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
                      const PublicKey& key);

// Two lower-case hexadecimal digits per byte, in byte order.
std::string hex_lower(std::span<const std::uint8_t> bytes);

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

// A public key written as 64 hexadecimal digits (either case); none for any other text.
std::optional<PublicKey> public_key_from_hex(std::string_view hex);

}  // namespace tallyrook
