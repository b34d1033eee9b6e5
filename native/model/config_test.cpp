/*
 * Pins down how configuration JSON is read, which messages refuse it and how it is written back.
 * The reader tests send text through read_app_config and compare the compact JSON made of the
 * result, so a successful read exercises both directions at once. The registration mode test calls
 * its builder directly, and the last test covers the indented form and the generic value. Key
 * order, number format and error columns are compared as text.
 */
#include "model/config.h"

#include <gtest/gtest.h>

namespace tallyrook {
namespace {

// Folds both outcomes into one string, so that a table row needs a single expected column; the
// "error: " prefix tells them apart.
std::string read_text(std::string_view text) {
    auto r = read_app_config(text);
    return r ? app_config_to_json(*r) : "error: " + r.error();
}

TEST(ConfigReader, empty_object_and_empty_array_are_the_built_in_configuration) {
    // Absence is written in two ways: countBest and sharedScorecard lose their key, while minAge
    // and maxAge stay as null. Whole percentages keep their ".0".
    const std::string defaults =
        R"({"gates":12,"gatePar":4,"awardsTopN":10,"handicapRanges":[{"min":1,"max":3,"handicap":0},)"
        R"({"min":4,"max":6,"handicap":2},{"min":7,"max":10,"handicap":4},{"min":11,"max":13,"handicap":6},)"
        R"({"min":14,"max":16,"handicap":8},{"min":17,"max":19,"handicap":10}],"defaultBuckets":[)"
        R"({"label":"คืนเงินทุก ๆ คน","percentage":20.0},{"label":"รางวัล","percentage":40.0},)"
        R"({"label":"ปลายปี","percentage":10.0},{"label":"อาหาร","percentage":20.0},)"
        R"({"label":"สำรองไว้","percentage":10.0}],"matchTypes":["บุคคล","ทีม","คู่ผสม"],)"
        R"("awardsBonusBucketLabel":"รางวัล","awardsRefundBucketLabel":"คืนเงิน","awardsReserveBucketLabel":"สำรอง",)"
        R"("awardsRankPercents":[25.0,18.0,13.0,10.0,8.0,7.0,6.0,5.0,4.0,4.0],)"
        R"("awardsTop5Percents":[35.0,26.0,17.0,12.0,10.0],"awardsGenderSplitMatchTypes":["บุคคล"],)"
        R"("registrationModes":[{"matchType":"บุคคล","label":"แบบเดี่ยว","minMembers":1,"maxMembers":1},)"
        R"({"matchType":"ทีม","label":"แบบทีม","minMembers":4,"maxMembers":6,"countBest":4},)"
        R"({"matchType":"คู่ผสม","label":"แบบคู่","minMembers":2,"maxMembers":2,"sharedScorecard":true}],)"
        R"("cashRoundingStep":20,"groupMinSize":3,"groupMaxSize":5,"gateInOnePrize":200,"ageDivisions":[)"
        R"({"key":"u54","label":"รุ่นอายุ 54 ปีลงมา","minAge":null,"maxAge":54},)"
        R"({"key":"o55","label":"รุ่นอายุ 55 ปีขึ้นไป","minAge":55,"maxAge":null},)"
        R"({"key":"u69","label":"รุ่นอายุ 69 ปีลงมา","minAge":null,"maxAge":69},)"
        R"({"key":"o70","label":"รุ่นอายุ 70 ปีขึ้นไป","minAge":70,"maxAge":null}]})";
    EXPECT_EQ(read_text("{}"), defaults);
    EXPECT_EQ(read_text(" [ ] \n"), defaults);
    // The text shows only what the writer emits, so the structs are compared as well.
    EXPECT_EQ(*read_app_config("{}"), AppConfig{});
}

// The top level may be a short array: [15] sets the first field and the others keep their
// defaults. Nested records are stricter: a RegistrationMode array may stop after 4 of its 6
// elements but not after 3, and an AgeDivision array of 2 is refused although the object form may
// leave both ages out. Unknown keys are skipped, even repeated ones, yet their values must still
// be valid JSON.
TEST(ConfigReader, values_and_faults_with_their_messages) {
    struct Case {
        std::string text;
        std::string expected;  // a fragment of the reply, or the whole failure
    };
    // Columns count bytes: in {"gates":12.0} the number fills columns 10 to 13 and 13 is reported,
    // while a sequence is refused before its bracket, at 9. The Thai string has 5 characters of 3
    // bytes, columns 16 to 30, so its closing quote gives 31. Integers must fit 64 signed bits:
    // 9223372036854775807 is read, one more is an invalid value, and one below the minimum is
    // reported as a floating point number. The array of 19 elements exceeds the 18 fields and
    // fails at its last one.
    const Case cases[] = {
        // Forms and defaults.
        {"[15]", R"({"gates":15,"gatePar":4,)"},
        {R"({"gates":-3})", R"({"gates":-3,)"},
        {R"({"Gates":7})", R"({"gates":12,)"},
        {R"({"matchTypes":[]})", R"("matchTypes":[],)"},
        {R"({"awardsBonusBucketLabel":""})", R"("awardsBonusBucketLabel":"",)"},
        {R"({"awardsRankPercents":[25,18.5]})", R"("awardsRankPercents":[25.0,18.5],)"},
        {R"({"defaultBuckets":[{"label":"x","percentage":20}]})",
         R"("defaultBuckets":[{"label":"x","percentage":20.0}])"},
        {R"({"registrationModes":[{"matchType":"m","label":"l","minMembers":3,"maxMembers":5}]})",
         R"("registrationModes":[{"matchType":"m","label":"l","minMembers":3,"maxMembers":5}])"},
        {R"({"registrationModes":[{"matchType":"m","label":"l","minMembers":3,"maxMembers":5,"sharedScorecard":null}]})",
         R"("registrationModes":[{"matchType":"m","label":"l","minMembers":3,"maxMembers":5}])"},
        {R"({"registrationModes":[["m","l",4,6]]})",
         R"("registrationModes":[{"matchType":"m","label":"l","minMembers":4,"maxMembers":6}])"},
        {R"({"ageDivisions":[{"key":"k","label":"l"}]})",
         R"("ageDivisions":[{"key":"k","label":"l","minAge":null,"maxAge":null}])"},
        {R"({"ageDivisions":[["k","l",null,40]]})",
         R"("ageDivisions":[{"key":"k","label":"l","minAge":null,"maxAge":40}])"},
        {R"({"x":1,"x":[true,{"y":null}],"gates":9})", R"({"gates":9,)"},
        {R"({"gates":9223372036854775807})", R"({"gates":9223372036854775807,)"},
        {R"({"gates":-9223372036854775808})", R"({"gates":-9223372036854775808,)"},
        {"{\"matchTypes\":[\"a\\u0e01\\ud83d\\ude00\\n\"]}", "\"matchTypes\":[\"a\xe0\xb8\x81\xf0\x9f\x98\x80\\n\"],"},
        // Faults.
        {"", "error: EOF while parsing a value at line 1 column 0"},
        {"   \n", "error: EOF while parsing a value at line 2 column 0"},
        {"\xEF\xBB\xBF{}", "error: expected value at line 1 column 1"},
        {"5", "error: invalid type: integer `5`, expected struct AppConfig at line 1 column 1"},
        {R"({"gates":null})", "error: invalid type: null, expected i64 at line 1 column 13"},
        {R"({"gates":12.0})", "error: invalid type: floating point `12.0`, expected i64 at line 1 column 13"},
        {R"({"gates":1e1})", "error: invalid type: floating point `10.0`, expected i64 at line 1 column 12"},
        {R"({"gates":9223372036854775808})",
         "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 28"},
        {R"({"gates":-9223372036854775809})",
         "error: invalid type: floating point `-9223372036854775808.0`, expected i64 at line 1 column 29"},
        {R"({"gates":"12"})", "error: invalid type: string \"12\", expected i64 at line 1 column 13"},
        {R"({"gates":[12]})", "error: invalid type: sequence, expected i64 at line 1 column 9"},
        {"{\"gates\":1,\n \"gates\":1}", "error: duplicate field `gates` at line 2 column 8"},
        {R"({"x":1,"x":[1,}})", "error: expected value at line 1 column 15"},
        {R"({"awardsRankPercents":[25,"18"]})", "error: invalid type: string \"18\", expected f64 at line 1 column 30"},
        {R"({"matchTypes":"บุคคล"})", "error: invalid type: string \"บุคคล\", expected a sequence at line 1 column 31"},
        {R"({"registrationModes":[{"matchType":"m","label":"l","minMembers":1,"maxMembers":1,"sharedScorecard":1}]})",
         "error: invalid type: integer `1`, expected a boolean at line 1 column 100"},
        {R"({"registrationModes":[["m","l",4]]})",
         "error: invalid length 3, expected struct RegistrationMode with 6 elements at line 1 column 32"},
        {R"({"ageDivisions":[["k","l"]]})",
         "error: invalid length 2, expected struct AgeDivision with 4 elements at line 1 column 25"},
        {R"({"ageDivisions":[["k","l",null,40,1]]})", "error: trailing characters at line 1 column 35"},
        {R"({"handicapRanges":[{"min":1,"max":3}]})", "error: missing field `handicap` at line 1 column 35"},
        {R"({"handicapRanges":[[1,3]]})",
         "error: invalid length 2, expected struct HandicapRange with 3 elements at line 1 column 23"},
        {R"({"defaultBuckets":["x"]})",
         "error: invalid type: string \"x\", expected struct DefaultBucket at line 1 column 22"},
        {"[1,2,3,[],[],[],\"\",\"\",\"\",[],[],[],[],5,6,7,8,[],9]", "error: trailing characters at line 1 column 49"},
        {"[1,]", "error: trailing comma at line 1 column 4"},
        {R"({"gates":1,})", "error: trailing comma at line 1 column 12"},
        {R"({"gates":1} x)", "error: trailing characters at line 1 column 13"},
        {R"({"gates":1)", "error: EOF while parsing an object at line 1 column 10"},
        {R"({"matchTypes":["a")", "error: EOF while parsing a list at line 1 column 18"},
        {R"({"gates" 1})", "error: expected `:` at line 1 column 10"},
        {R"({"gates":01})", "error: invalid number at line 1 column 11"},
        {R"({"gates":1e999})", "error: number out of range at line 1 column 14"},
        {"{\"matchTypes\":[\"a\tb\"]}",
         "error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 18"},
        {R"({"gates":nul})", "error: expected ident at line 1 column 13"},
    };
    for (const auto& c : cases) {
        std::string got = read_text(c.text);
        // A failure must match whole, position included, while a success need only contain its
        // fragment. The comma that ends a number's fragment matters: without it, 15 would also
        // match 150.
        if (c.expected.starts_with("error: "))
            EXPECT_EQ(got, c.expected) << c.text;
        else
            EXPECT_NE(got.find(c.expected), std::string::npos) << c.text << "\n" << got;
    }
}

TEST(ConfigReader, deep_nesting_is_refused_not_followed) {
    // The brackets are never closed, so the limit has to trip before the input ends, or the reply
    // would be an EOF message. The key is unknown, which shows that depth is counted even while a
    // value is skipped.
    std::string deep = R"({"x":)" + std::string(100000, '[');
    EXPECT_TRUE(read_text(deep).starts_with("error: recursion limit exceeded at line 1 column ")) << read_text(deep);
}

TEST(ConfigReader, registration_mode_derivation) {
    struct Case {
        std::int64_t min, max;
        std::optional<bool> shared;
        std::optional<std::int64_t> count_best;
    };
    // The maximum picks the rule: 1 gives neither value, and 2 gives a shared scorecard even with
    // a minimum of 5. In the rows from 3 up, the count is the minimum held between 1 and 4, so 0
    // gives 1, 3 gives 3 and 7 gives 4. The reader does not derive these: a mode read with 3 to 5
    // members and no countBest stays without one.
    const Case cases[] = {
        {1, 1, std::nullopt, std::nullopt},
        {5, 2, true, std::nullopt},
        {0, 3, std::nullopt, 1},
        {7, 9, std::nullopt, 4},
        {4, 6, std::nullopt, 4},
        {3, 3, std::nullopt, 3},
    };
    for (const auto& c : cases) {
        auto mode = build_registration_mode("m", "l", c.min, c.max);
        EXPECT_EQ(mode.shared_scorecard, c.shared) << c.min << "/" << c.max;
        EXPECT_EQ(mode.count_best, c.count_best) << c.min << "/" << c.max;
    }
}

TEST(ConfigWriters, record_form_is_two_space_pretty_and_generic_value_sorts_keys) {
    AppConfig config;
    config.match_types = {};
    // ageDivisions is the last field written, so this single entry fixes the end of the text, with
    // null for the missing minimum and no newline after the final brace.
    config.age_divisions = {{"k", "l", std::nullopt, 40}};
    std::string pretty = write_app_config_pretty(config);
    EXPECT_TRUE(
        pretty.starts_with("{\n  \"gates\": 12,\n  \"gatePar\": 4,\n  \"awardsTopN\": 10,\n"
                           "  \"handicapRanges\": [\n    {\n      \"min\": 1,\n"))
        << pretty;
    EXPECT_NE(pretty.find("\n  \"matchTypes\": [],\n"), std::string::npos);
    EXPECT_NE(pretty.find("\"percentage\": 20.0\n"), std::string::npos);
    EXPECT_TRUE(pretty.ends_with("      \"minAge\": null,\n      \"maxAge\": 40\n    }\n  ]\n}")) << pretty;
    EXPECT_EQ(*read_app_config(pretty), config);

    // The generic value sorts its keys at both levels checked here, unlike the writer:
    // ageDivisions comes before gates, and maxAge before minAge. The emptied matchTypes still
    // counts among the 18 keys.
    auto value = app_config_to_value(config);
    EXPECT_EQ(value.begin().key(), "ageDivisions");
    EXPECT_EQ(value["ageDivisions"].dump(), R"([{"key":"k","label":"l","maxAge":40,"minAge":null}])");
    EXPECT_EQ(value.size(), 18u);
}

}  // namespace
}  // namespace tallyrook
