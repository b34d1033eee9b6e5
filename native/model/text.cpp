/*
 * Repairs byte strings into well-formed UTF-8 and words operating system errors. utf8_lossy walks
 * the bytes by the signed lengths from sequence_length, copying good sequences and putting one
 * U+FFFD for each bad stretch.
 */
#include "model/text.h"

namespace tallyrook {

namespace {

// Length of the well-formed sequence starting at s[i], or the length of its maximal
// ill-formed subpart as a negative number.
int sequence_length(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    int need;
    // These bound only the second byte, where overlong forms (E0, F0), surrogates (ED) and values
    // above U+10FFFF (F4) are shut out.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    // A failure counts only the bytes before the offending one, which is then read afresh: E0 B8
    // followed by the letter b gives -2, and b is kept.
    for (int k = 1; k <= need; ++k) {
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
    // The length is never 0, so each pass moves forward.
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

std::string os_error_text(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

}  // namespace tallyrook
