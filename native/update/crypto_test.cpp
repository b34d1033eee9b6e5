/*
 * Checks the decoding, signature and digest functions against fixed inputs with known answers. Two
 * helpers turn hexadecimal or plain text into the byte vectors the functions take, and each test
 * compares a result or expects a refusal. The signature tests share one table of vectors and work
 * on copies of its decoded bytes, so no test depends on another or on their order.
 */
#include "update/crypto.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <vector>

namespace tallyrook {
namespace {

// Reads two digits at a time, so "af82" gives the bytes 0xaf and 0x82. Empty text gives no bytes,
// and an odd last digit is dropped silently, so the tables need whole pairs.
std::vector<std::uint8_t> from_hex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64Url, only_the_strict_unpadded_url_safe_form_decodes) {
    struct Case {
        std::string text;
        // None means that the text must be refused; an empty string means that it decodes to no
        // bytes.
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", ""},
        {"QQ", "A"},
        {"QUI", "AB"},
        {"QUJD", "ABC"},
        {"-_-_", "\xfb\xff\xbf"},
        {"QQ==", std::nullopt},   // padding
        {"QUI=", std::nullopt},
        {"+/+/", std::nullopt},   // the standard alphabet
        {"QU JD", std::nullopt},  // white space
        {"QUJD\n", std::nullopt},
        {"Q", std::nullopt},      // a last group of one character
        {"QUJDQ", std::nullopt},
        {"QR", std::nullopt},     // unused bits set
        {"QUJ", std::nullopt},
    };
    // "QR" is 010000 010001: the first eight bits are "A" and the four left over are 0001, so it
    // is refused where "QQ", with 0000 left, decodes.
    for (const auto& c : cases) {
        auto decoded = decode_base64url(c.text);
        if (!c.bytes) {
            EXPECT_FALSE(decoded) << c.text;
        } else {
            // Stops the test here on a refusal, as the next line reads the decoded value.
            ASSERT_TRUE(decoded) << c.text;
            EXPECT_EQ(*decoded, bytes_of(*c.bytes)) << c.text;
        }
    }
}

// The test vectors of RFC 8032, section 7.1 (tests 1 to 3).
struct Vector {
    const char* key;
    const char* message;
    const char* signature;
};
constexpr Vector kVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
     "24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302a"
     "eeb00d291612bb0c00"},
    {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed2"
     "8dc027beceea1ec40a"},
};

TEST(Signature, the_rfc_8032_vectors_verify_and_any_change_breaks_them) {
    for (const auto& v : kVectors) {
        auto key = public_key_from_hex(v.key);
        ASSERT_TRUE(key);
        auto message = from_hex(v.message);
        auto signature = from_hex(v.signature);
        EXPECT_TRUE(verify_signature(message, signature, *key)) << v.key;

        auto longer = message;
        longer.push_back(0);
        EXPECT_FALSE(verify_signature(longer, signature, *key)) << v.key;
        // Byte 0 lies in the signature's first half (R) and byte 40 in its second (S), so a change
        // to either half must be noticed.
        for (std::size_t at : {std::size_t{0}, std::size_t{40}}) {
            auto changed = signature;
            changed[at] ^= 1;
            EXPECT_FALSE(verify_signature(message, changed, *key)) << v.key << " byte " << at;
        }
        auto other_key = *key;
        other_key[5] ^= 1;
        EXPECT_FALSE(verify_signature(message, signature, other_key)) << v.key;
        // The bytes are right but one is missing, so the length alone must cause the refusal.
        EXPECT_FALSE(verify_signature(message, std::span(signature).first(63), *key));
    }
}

TEST(Signature, an_s_not_below_the_group_order_is_refused) {
    // S + L signs the same equation as S; only the reduced form is a valid signature.
    static constexpr std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                               0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                               0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
    const auto& v = kVectors[0];
    auto signature = from_hex(v.signature);
    unsigned carry = 0;
    // Adds L to S in place, lowest byte first, as both are little-endian. S is the second half,
    // hence the offset of 32. The first step is 0x5f + 0xed = 0x14c: 0x4c is stored and 1 carried.
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned sum = signature[32 + i] + order[i] + carry;
        signature[32 + i] = static_cast<std::uint8_t>(sum);
        carry = sum >> 8;
    }
    // A carry out of the top byte would mean that S + L did not fit in 32 bytes and the signature
    // no longer held it.
    ASSERT_EQ(carry, 0u);
    EXPECT_FALSE(verify_signature(from_hex(v.message), signature, *public_key_from_hex(v.key)));
}

TEST(Digest, sha256_and_lower_case_hex) {
    EXPECT_EQ(sha256_hex(bytes_of("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The explicit length is needed because the text starts with a zero byte, where a plain
    // literal would end.
    EXPECT_EQ(hex_lower(bytes_of(std::string_view("\x00\x0f\xa0\xff", 4))), "000fa0ff");
    EXPECT_EQ(public_key_from_hex(std::string(64, 'A')), public_key_from_hex(std::string(64, 'a')));
    EXPECT_FALSE(public_key_from_hex(std::string(63, 'a')));
    // 64 characters long, so the length is right and only the digits can be the reason for
    // refusal.
    EXPECT_FALSE(public_key_from_hex(std::string(62, 'a') + "xg"));
}

}  // namespace
}  // namespace tallyrook
