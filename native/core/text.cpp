/*
 * Checks, repairs and tidies UTF-8 text that may hold bad bytes. sequence_length is the shared
 * step: a positive result is the length of a good sequence, a negative one the number of bad bytes
 * to pass over, and it is never zero, so the loops that step by it always end. Only good sequences
 * go on to decode and then to is_unicode_whitespace. No state is kept between calls.
 */
#include "core/text.h"

#include <cstdint>
#include <cstring>

namespace tallyrook {

namespace {

// Length of the well-formed sequence starting at s[i], or the length of its maximal
// ill-formed subpart as a negative number.
int sequence_length(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would give a
        // surrogate.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        // k counts the lead byte and the good bytes after it, not the one that failed, which is
        // then looked at afresh. E0 A0 41 gives -2: utf8_lossy writes one replacement and keeps
        // the "A".
        if (i + k >= s.size()) return -k;
        unsigned char t = b(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (t < l || t > h) return -k;
    }
    return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        int n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            out.append("\xEF\xBF\xBD");
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

bool is_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        // Runs of ASCII eight bytes at a time, and the three-byte sequences of Thai and most other
        // scripts inline: nearly all stored text is checked without the general step.
        if (i + 8 <= size) {
            std::uint64_t word;
            // Copying avoids an unaligned read. The mask tests the top bit of each byte, so byte
            // order does not matter.
            std::memcpy(&word, p + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // A sequence that fails here, or lies too near the end, falls through to sequence_length
        // for the verdict.
        if (c >= 0xE0 && c <= 0xEF && i + 2 < size) {
            unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            if (p[i + 1] >= lo && p[i + 1] <= hi && (p[i + 2] & 0xC0) == 0x80) {
                i += 3;
                continue;
            }
        }
        int n = sequence_length(bytes, i);
        if (n <= 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

bool is_unicode_whitespace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// The code point of the well-formed sequence of `n` bytes at s[i].
char32_t decode(std::string_view s, std::size_t i, int n) {
    auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
    if (n == 1) return b(i);
    if (n == 2) return ((b(i) & 0x1F) << 6) | (b(i + 1) & 0x3F);
    // E3 80 80 gives 3 << 12, which is U+3000.
    if (n == 3) return ((b(i) & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    return ((b(i) & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
}

}  // namespace

// The result is a view into the argument's bytes and must not outlive them.
std::string_view trim_whitespace(std::string_view text) {
    // Leading: walk forward over white space.
    std::size_t begin = 0;
    while (begin < text.size()) {
        int n = sequence_length(text, begin);
        if (n <= 0 || !is_unicode_whitespace(decode(text, begin, n))) break;
        begin += static_cast<std::size_t>(n);
    }
    // Trailing: walk forward once, remembering where the last non-white character ends.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        int n = sequence_length(text, i);
        std::size_t step = static_cast<std::size_t>(n > 0 ? n : -n);
        // For "  a  b  " begin is 2, and end moves to 3 after a and to 6 after b, leaving 4
        // characters. If all is white space, end stays at begin and the view is empty.
        if (n <= 0 || !is_unicode_whitespace(decode(text, i, n))) end = i + step;
        i += step;
    }
    return text.substr(begin, end - begin);
}

std::string collapse_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;  // white space seen since the last kept character
    for (std::size_t i = 0; i < text.size();) {
        int n = sequence_length(text, i);
        std::size_t step = static_cast<std::size_t>(n > 0 ? n : -n);
        if (n > 0 && is_unicode_whitespace(decode(text, i, n))) {
            // Stays false until a character has been kept, which drops leading white space.
            // Trailing white space goes because the space is written only when another character
            // follows.
            pending_space = !out.empty();
        } else {
            if (pending_space) out.push_back(' ');
            pending_space = false;
            out.append(text.substr(i, step));
        }
        i += step;
    }
    return out;
}

// Success is not treated apart: a zero code gets " (os error 0)".
std::string os_error_text(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

}  // namespace tallyrook
