#include "spreadsheet/number_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyrook {
namespace {

// Whether a cell format showing its numbers through number format `id` shows dates, with the
// codes `given` (id, code) of the file's own added first, in that order.
bool shows_date(std::uint32_t id, const std::vector<std::pair<std::uint32_t, std::string>>& given = {}) {
    CellFormats formats;
    for (const auto& [given_id, code] : given) formats.add_number_format(given_id, code);
    formats.add_cell_format(id);
    formats.resolve();
    return formats.shows_date(0);
}

TEST(CellFormats, a_built_in_id_without_a_code_of_the_file_shows_dates_in_the_date_ranges_only) {
    struct Case {
        std::uint32_t id;
        bool date;
    };
    const Case cases[] = {
        {0, false},  {13, false}, {14, true},  {22, true},  {23, false}, {26, false}, {27, true},
        {36, true},  {37, false}, {44, false}, {45, true},  {47, true},  {48, false}, {49, false},
        {50, true},  {58, true},  {59, false}, {70, false}, {71, true},  {81, true},  {82, false},
        {164, false},
    };
    for (const auto& c : cases) EXPECT_EQ(shows_date(c.id), c.date) << c.id;
}

TEST(CellFormats, a_code_of_the_file_shows_dates_by_its_letters_outside_quotes_escapes_and_brackets) {
    // ว ด ป ช น ท: the day, month, year, hour, minute and second of the Thai built-in formats.
    const std::string thai_date = "\u0E27/\u0E14/\u0E1B\u0E1B\u0E1B\u0E1B";
    const std::string thai_time = "\u0E0A:\u0E19:\u0E17";
    const std::string baht = "#,##0 \u0E1A\u0E32\u0E17";
    struct Case {
        std::uint32_t id;
        std::string code;
        bool date;
    };
    const Case cases[] = {
        {164, "dd/mm/yyyy", true},
        {164, "#,##0.00", false},
        {164, "General", false},
        {164, "general;[Red]-0", false},
        // b, e and g: the Buddhist year, the era year and the era's name.
        {164, "bbbb", true},
        {164, "e", true},
        {164, "E", true},
        {164, "ggg 0", true},
        // The exponent of scientific notation is no era year, in either case and either sign.
        {164, "0.00E+00", false},
        {164, "0.00E-00", false},
        {164, "0.00e+00", false},
        {164, "0.00e-00", false},
        {164, "##0.0E-0 \"x\"", false},
        // Quoted, escaped, spaced and repeated characters are shown as they are.
        {164, "0 \"days\"", false},
        {164, "0\\d", false},
        {164, "0_m", false},
        {164, "*s0", false},
        {164, "0 \"d", false},
        // Brackets: a colour, a condition or a locale, or elapsed time.
        {164, "[Red]0", false},
        {164, "[>=100]0", false},
        {164, "[$-411]0", false},
        {164, "[h]", true},
        {164, "[mm]:00", true},
        {164, "[h", false},
        // The Thai letters are date parts under the Thai built-in ids alone, 71 to 81, also as a
        // code's last character; a letter cut short at the end is none.
        {71, thai_date, true},
        {81, thai_time, true},
        {70, thai_date, false},
        {82, thai_date, false},
        {164, thai_date, false},
        {71, "0 \u0E1B", true},
        {76, "\u0E14", true},
        {71, "0\xE0\xB8", false},
        {164, baht, false},
    };
    for (const auto& c : cases) EXPECT_EQ(shows_date(c.id, {{c.id, c.code}}), c.date) << c.id << " " << c.code;
}

TEST(CellFormats, the_last_code_the_file_gives_for_an_id_stands_over_earlier_ones_and_the_built_in_meaning) {
    EXPECT_TRUE(shows_date(164, {{164, "0.00"}, {164, "dd/mm/yyyy"}}));
    EXPECT_FALSE(shows_date(164, {{164, "dd/mm/yyyy"}, {164, "0.00"}}));
    EXPECT_FALSE(shows_date(14, {{14, "#,##0"}}));
    EXPECT_TRUE(shows_date(2, {{2, "yyyy"}}));
    // Codes of several ids, given in no order, each id's last code standing.
    const std::vector<std::pair<std::uint32_t, std::string>> given = {
        {166, "0"}, {165, "d"}, {167, "0"}, {166, "m"}, {165, "0"}, {167, "y"}, {166, "0"}, {164, "h"},
    };
    EXPECT_FALSE(shows_date(165, given));
    EXPECT_FALSE(shows_date(166, given));
    EXPECT_TRUE(shows_date(167, given));
    EXPECT_TRUE(shows_date(164, given));
}

TEST(CellFormats, a_cell_format_added_after_a_resolve_shows_no_date_until_the_next) {
    CellFormats formats;
    formats.add_number_format(164, "dd/mm/yyyy");
    formats.add_cell_format(164);
    formats.add_cell_format(0);
    formats.resolve();
    formats.add_cell_format(14);
    EXPECT_TRUE(formats.shows_date(0));
    EXPECT_FALSE(formats.shows_date(1));
    EXPECT_FALSE(formats.shows_date(2));
    formats.resolve();
    EXPECT_TRUE(formats.shows_date(2));
    EXPECT_FALSE(formats.shows_date(3));
}

}  // namespace
}  // namespace tallyrook
