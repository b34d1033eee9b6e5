/*
 * Turns bytes of UTF-8 or UTF-16LE into characters and back, and builds counting, cutting,
 * measuring and lower-casing on that. UTF-8 input goes through decode_at, which takes at least one
 * byte per call, so the loops that step by its length end on malformed text too. UTF-8 output is
 * written by append_utf8. Lower-casing decodes the whole text first, then searches the sorted
 * tables of the included .inc file, which needs the three structs declared before it. No state is
 * kept between calls.
 */
#include "spreadsheet/unicode_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tallyrook {

namespace {

// Covers every stride-th character from first to last, both included, each lowered by adding
// delta. With stride 2, a run from U+0100 maps U+0100 and U+0102 but leaves U+0101 alone. The
// stride divides in simple_lower, so it must not be zero.
struct LowerRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};

// A mapping to as many as three characters; a zero in lower is an unused slot that full_lowercase
// skips.
struct LowerSpecial {
    char32_t code;
    char32_t lower[3];
};

// Both ends belong to the range. in_ranges needs its table sorted and free of overlaps.
struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "spreadsheet/lowercase_table.inc"

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// One decoded character and the number of bytes it took.
struct Decoded {
    char32_t code;
    std::size_t length;
};

// Needs i < s.size(). E0 B8 81 gives 0, then 0x38, then 0x38 << 6 | 1 = U+0E01, length 3.
Decoded decode_at(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return {c, 1};
    std::size_t need;
    char32_t code;
    // These bounds narrow for the second byte only: after E0 and F0 they shut out overlong forms,
    // after ED the surrogates, after F4 codes beyond U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        code = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        code = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {kReplacement, 1};
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // A broken sequence gives up its lead byte alone, and decoding resumes at the very next
        // byte: a text ending in E0 B8 yields two replacement characters.
        if (i + k >= s.size()) return {kReplacement, 1};
        unsigned char t = byte(i + k);
        if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return {kReplacement, 1};
        code = (code << 6) | (t & 0x3F);
    }
    return {code, need + 1};
}

// Does not check c: a surrogate would be encoded as it stands, so utf16le_to_utf8 replaces lone
// ones first.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
    // Finds the first range starting after c; only the one before it can hold c.
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                               [](char32_t v, const CodeRange& r) { return v < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

bool is_case_ignorable(char32_t c) { return in_ranges(kCaseIgnorable, c); }
bool is_cased(char32_t c) { return !is_case_ignorable(c) && in_ranges(kCasedOnly, c); }

char32_t simple_lower(char32_t c) {
    auto it = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), c,
                               [](char32_t v, const LowerRun& r) { return v < r.first; });
    if (it == std::begin(kLowerRuns)) return c;
    const LowerRun& run = *std::prev(it);
    if (c > run.last || (c - run.first) % run.stride != 0) return c;
    // Signed arithmetic, since a lower-case form may have the smaller code: U+212A to U+006B is
    // -8383.
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

// Whether, skipping case-ignorable characters, the first character met is cased.
template <class It>
bool cased_after_ignorables(It begin, It end) {
    for (It it = begin; it != end; ++it)
        if (!is_case_ignorable(*it)) return is_cased(*it);
    return false;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string codes;
    codes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_at(text, i);
        codes.push_back(d.code);
        i += d.length;
    }
    return codes;
}

std::string encode_utf8(std::u32string_view codes) {
    std::string out;
    out.reserve(codes.size());
    for (char32_t c : codes) append_utf8(out, c);
    return out;
}

std::string utf16le_to_utf8(std::string_view units) {
    std::string out;
    // Enough without regrowth: a unit takes at most three bytes, and a surrogate pair four for its
    // two units.
    out.reserve(units.size() / 2 * 3);
    auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(units[2 * i]) |
                                     static_cast<unsigned char>(units[2 * i + 1]) << 8);
    };
    std::size_t n = units.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // D801 DC00 gives 0x10000 + (1 << 10) + 0 = U+10400.
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
        }
    }
    return out;
}

bool is_thai_mark(char32_t c) { return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E); }

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += decode_at(text, i).length) ++count;
    return count;
}

std::string truncate_chars(std::string_view text, std::size_t n) {
    // Walk the first n characters, remembering where the last one that is not a Thai mark
    // starts: when the first dropped character is a mark, the cut steps back to there.
    std::size_t i = 0, kept = 0, last_base = 0;
    while (i < text.size() && kept < n) {
        Decoded d = decode_at(text, i);
        if (!is_thai_mark(d.code)) last_base = i;
        i += d.length;
        ++kept;
    }
    if (i >= text.size()) return std::string(text);
    // With "ab" before a base and two marks, n = 3 stops at the first mark, so the cut returns to
    // the base at byte 2 and leaves "ab".
    return std::string(text.substr(0, is_thai_mark(decode_at(text, i).code) ? last_base : i));
}

std::size_t text_display_width(std::string_view text) {
    std::size_t widest = 0, line = 0;
    for (std::size_t i = 0; i < text.size();) {
        Decoded d = decode_at(text, i);
        i += d.length;
        if (d.code == U'\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (d.code == U'\r' && i < text.size() && text[i] == '\n') {
            // Part of the line break.
        } else if (!is_thai_mark(d.code)) {
            ++line;
        }
    }
    // The last line has no line feed to record it, so it is compared here; after a final break it
    // is 0.
    return std::max(widest, line);
}

std::string full_lowercase(std::string_view text) {
    std::u32string codes = decode_utf8(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < codes.size(); ++k) {
        char32_t c = codes[k];
        // The backward scan starts at codes[k - 1] and is empty when k is 0, so a sigma standing
        // alone takes the ordinary small form.
        if (c == kCapitalSigma) {
            // Final form when a cased letter comes before it and none after it, case-ignorable
            // characters skipped on both sides.
            bool final_form =
                cased_after_ignorables(codes.rbegin() + static_cast<std::ptrdiff_t>(codes.size() - k), codes.rend()) &&
                !cased_after_ignorables(codes.begin() + static_cast<std::ptrdiff_t>(k + 1), codes.end());
            append_utf8(out, final_form ? kFinalSigma : kSmallSigma);
            continue;
        }
        // Looked up before simple_lower, which can return one character only.
        auto special = std::lower_bound(std::begin(kLowerSpecial), std::end(kLowerSpecial), c,
                                        [](const LowerSpecial& s, char32_t v) { return s.code < v; });
        if (special != std::end(kLowerSpecial) && special->code == c) {
            for (char32_t l : special->lower)
                if (l != 0) append_utf8(out, l);
            continue;
        }
        append_utf8(out, simple_lower(c));
    }
    return out;
}

}  // namespace tallyrook
