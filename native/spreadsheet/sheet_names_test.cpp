#include "spreadsheet/sheet_names.h"

#include <gtest/gtest.h>

#include "spreadsheet/unicode_text.h"

namespace tallyrook {
namespace {

std::vector<std::string> names_for(const std::vector<std::string>& requested) {
    std::vector<std::string> used, given;
    for (const auto& r : requested) given.push_back(unique_sheet_name(r, used));
    EXPECT_EQ(used, given);
    return given;
}

TEST(SheetNames, clashes_in_any_letter_case_get_a_number) {
    EXPECT_EQ(names_for({"Results", "results", "RESULTS"}),
              (std::vector<std::string>{"Results", "results (2)", "RESULTS (3)"}));
    EXPECT_EQ(names_for({"Total", "total", "TOTAL"}), (std::vector<std::string>{"Total", "total (2)", "TOTAL (3)"}));
    EXPECT_EQ(names_for({"", ""}), (std::vector<std::string>{"Sheet", "Sheet (2)"}));
    // Letter case beyond ASCII counts too.
    EXPECT_EQ(names_for({"\u00C9quipe", "\u00E9QUIPE"}), (std::vector<std::string>{"\u00C9quipe", "\u00E9QUIPE (2)"}));
    EXPECT_EQ(names_for({"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"}),
              (std::vector<std::string>{"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2 (2)"}));
    // A numbered name that is itself taken moves on to the next number.
    EXPECT_EQ(names_for({"a (2)", "a", "A"}), (std::vector<std::string>{"a (2)", "a", "A (3)"}));
    // Different names stay as they are.
    EXPECT_EQ(names_for({"\u0E0A\u0E32\u0E22", "\u0E2B\u0E0D\u0E34\u0E07"}),
              (std::vector<std::string>{"\u0E0A\u0E32\u0E22", "\u0E2B\u0E0D\u0E34\u0E07"}));
}

TEST(SheetNames, forbidden_characters_white_space_and_apostrophes_are_cleaned) {
    struct Case {
        std::string requested;
        std::string name;
    };
    const Case cases[] = {
        {"a/b:c", "a b c"}, {"[x]*?\\y", "x y"},    {" ' x ' ", "x"},
        {"''x''", "x"},     {"it's", "it's"},       {"a \t\n\u00A0\u3000 b", "a b"},
        {"***", "Sheet"},   {" ' [ ] ' ", "Sheet"}, {"", "Sheet"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> used;
        EXPECT_EQ(unique_sheet_name(c.requested, used), c.name) << c.requested;
    }
}

TEST(SheetNames, long_names_are_cut_to_fit_with_their_number) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    auto given = names_for({forty, forty, forty});
    EXPECT_EQ(given[0], forty.substr(0, 31));
    EXPECT_EQ(given[1], forty.substr(0, 27) + " (2)");
    EXPECT_EQ(given[2], forty.substr(0, 27) + " (3)");

    // An apostrophe left at the end of the cut goes.
    std::vector<std::string> used;
    EXPECT_EQ(unique_sheet_name(std::string(30, 'a') + "'bcd", used), std::string(30, 'a'));
    EXPECT_EQ(unique_sheet_name(std::string(28, 'b') + "'''cd", used), std::string(28, 'b'));

    // A cut that would leave a base character without its marks drops the base too.
    const std::string kee = "\u0E01\u0E35\u0E49";
    used.clear();
    std::string thai = std::string(29, 'x') + kee + "yy";  // the base is character 30, its marks 31 and 32
    EXPECT_EQ(unique_sheet_name(thai, used), std::string(29, 'x'));
    EXPECT_EQ(unique_sheet_name(std::string(28, 'x') + kee, used), std::string(28, 'x') + kee);
    EXPECT_EQ(char_count(used.back()), 31u);
}

}  // namespace
}  // namespace tallyrook
