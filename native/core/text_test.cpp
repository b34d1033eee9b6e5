/*
 * Pins down the white-space table and the trimming and collapsing built on it, by samples and not
 * by a sweep over all code points.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace tallyrook {
namespace {

TEST(WhiteSpace, the_table_holds_exactly_the_unicode_white_space_characters) {
    const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,  0x1680,
                              0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char32_t c : white) EXPECT_TRUE(is_unicode_whitespace(c)) << std::hex << static_cast<unsigned>(c);
    // Neighbours of the table's ranges, and invisible characters such as U+200B and U+FEFF that do
    // not count as white space.
    const char32_t other[] = {0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0x180E, 0x1FFF,
                              0x200B, 0x200C, 0x200D, 0x2060, 0x2027, 0x202A, 0x205E, 0x3001, 0xFEFF};
    for (char32_t c : other) EXPECT_FALSE(is_unicode_whitespace(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(WhiteSpace, trim_and_collapse) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
        std::string_view collapsed;
    };
    // In the last case C2 leads a two-byte sequence but a space follows, so C2 alone is kept as
    // text and the space is judged by itself. It survives because it lies inside the text.
    const Case cases[] = {
        {"", "", ""},
        {" \t\u00A0\u3000 ", "", ""},
        {"  a  b  ", "a  b", "a b"},
        {"\u3000ก\u2003\u2003ข\u00A0", "ก\u2003\u2003ข", "ก ข"},
        {"a\u200Bb \uFEFF", "a\u200Bb \uFEFF", "a\u200Bb \uFEFF"},
        {"\r\na\u0085\u2028b\u2029", "a\u0085\u2028b", "a b"},
        // Ill-formed bytes count as text, never as white space.
        {" \xC2 a\xFF ", "\xC2 a\xFF", "\xC2 a\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_whitespace(c.text), c.trimmed) << c.text;
        EXPECT_EQ(collapse_whitespace(c.text), c.collapsed) << c.text;
    }
}

}  // namespace
}  // namespace tallyrook
