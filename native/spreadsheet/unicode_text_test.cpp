#include "spreadsheet/unicode_text.h"

#include <gtest/gtest.h>

namespace tallyrook {
namespace {

// ก (base) + ี (vowel sign above) + ้ (tone mark): one syllable of three code points.
const std::string kKee = "\u0E01\u0E35\u0E49";

TEST(UnicodeText, truncate_never_leaves_a_base_without_its_thai_marks) {
    struct Case {
        std::string text;
        std::size_t n;
        std::string expected;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"", 0, ""},
        {"abc", 0, ""},
        // A cut right after the base would separate it from its marks: the base goes too.
        {"ab" + kKee, 3, "ab"},
        {"ab" + kKee, 4, "ab"},
        {"ab" + kKee, 5, "ab" + kKee},
        {"ab" + kKee + "c", 5, "ab" + kKee},
        // U+0E33 (sara am) is a spacing character, not a mark.
        {"\u0E01\u0E33\u0E01", 2, "\u0E01\u0E33"},
        // Nothing but marks before the cut: nothing is left.
        {"\u0E49\u0E49\u0E49", 2, ""},
        // Counting is by characters, not bytes.
        {"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35", 6, "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_chars(c.text, c.n), c.expected) << c.text << " / " << c.n;
}

TEST(UnicodeText, display_width_is_the_widest_line_without_thai_marks) {
    struct Case {
        std::string text;
        std::size_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"ab\ncdef", 4},
        {"abcde\r\nxy\r\n", 5},
        {"ab\rcd", 5},  // a carriage return without a line feed is a character
        {kKee, 1},
        {"\u0E0A\u0E37\u0E48\u0E2D", 2},  // ชื่อ
        {"\u0E04\u0E33", 2},              // คำ: sara am counts
        {"\u00E9t\u00E9", 3},
        {std::string(60, 'x'), 60},
    };
    for (const auto& c : cases) EXPECT_EQ(text_display_width(c.text), c.width) << c.text;
}

TEST(UnicodeText, full_lowercase_follows_the_unicode_mapping) {
    struct Case {
        std::string text;
        std::string lower;
    };
    const Case cases[] = {
        {"Results", "results"},
        {"\u00C9QUIPE \u0178", "\u00E9quipe \u00FF"},  // Latin-1 and the one outside its block
        {"\u0100\u0101\u0139", "\u0101\u0101\u013A"},  // alternating pairs, odd and even starts
        {"\u0130", "i\u0307"},                         // dotted capital I: two code points
        {"\u212A", "k"},                               // Kelvin sign
        {"\u0410\u0411\u0401", "\u0430\u0431\u0451"},  // Cyrillic
        {"\u10A0", "\u2D00"},                          // Georgian
        {"\U00010400", "\U00010428"},                  // Deseret, outside the BMP
        {"\u0E1C\u0E25", "\u0E1C\u0E25"},              // Thai has no case
        // The capital sigma takes the final form at the end of a word only.
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
        {"\u039F\u03A3\u039F", "\u03BF\u03C3\u03BF"},
        {"\u03A3", "\u03C3"},
        {"\u039F\u03A3'", "\u03BF\u03C2'"},  // an apostrophe after it is skipped
    };
    for (const auto& c : cases) EXPECT_EQ(full_lowercase(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace tallyrook
