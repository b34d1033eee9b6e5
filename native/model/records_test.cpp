/*
 * Pins down the exact JSON text of the records and the behaviour of the prize-formula reader. The
 * writer tests build records from literal values, turn them into text through the written helper
 * and compare the result with expected strings, so key order and null handling are checked. The
 * number tests also set random doubles against the nlohmann library's own output. The formula
 * tests go both ways, from record to indented text and back, and from hand-written text to either
 * a list of formulas or an exact fault message.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/json_writer.h"

namespace tallyrook {
namespace {

using nlohmann::ordered_json;

// Works for a single record and for a vector of them; the reader test uses it on a whole list.
template <class T>
std::string written(const T& value) {
    return to_json_text(value);
}

TEST(RecordWriters, absent_optionals_are_written_as_null_in_key_order) {
    // The aggregates are filled by position, so a field added or moved in a struct changes which
    // value each literal here sets.
    EXPECT_EQ(written(Tournament{"t1", "Open", {}, {}, "A", "B", "open"}),
              R"({"id":"t1","name":"Open","eventDate":null,"venue":null,"startCourseMale":"A",)"
              R"("startCourseFemale":"B","format":"open"})");
    // Reused below as a team member. Age 0 and the empty strings are real values and stay, while
    // the empty optionals turn into null.
    Athlete a{"a1", "t1", "สมชาย ใจดี", 0, "", {}, "", {}, {}, "", ""};
    EXPECT_EQ(written(a), R"({"id":"a1","tournamentId":"t1","name":"สมชาย ใจดี","age":0,"sex":"","address":null,)"
                          R"("province":"","phone":null,"idCard":null,"matchType":"","medicalCondition":""})");
    EXPECT_EQ(written(Team{"x", "t1", "T", "ทีม", {}}),
              R"({"id":"x","tournamentId":"t1","name":"T","matchType":"ทีม","members":[]})");
    EXPECT_NE(written(Team{"x", "t1", "T", "ทีม", {a}})
                  .find(R"("members":[{"id":"a1","tournamentId":"t1","name":"สมชาย ใจดี",)"),
              std::string::npos);
    EXPECT_EQ(written(MatchResult{"m", "t1", "a1", "2024-05-01", "", {}, 0, 0, 0, {}}),
              R"({"id":"m","tournamentId":"t1","athleteId":"a1","matchDate":"2024-05-01","event":"","teamId":null,)"
              R"("courseATotal":0,"courseBTotal":0,"total":0,"gates":[]})");
    EXPECT_EQ(written(GateScore{3, "B", 1, true}), R"({"gateNumber":3,"course":"B","strokes":1,"gateInOne":true})");
    EXPECT_EQ(written(PlayGroup{"บุคคล", 2, "A", 5, {}, {}, {}, {"a1", "a2"}}),
              R"({"matchType":"บุคคล","groupNumber":2,"startCourse":"A","startGate":5,"sex":null,"ageDivision":null,)"
              R"("name":null,"athleteIds":["a1","a2"]})");
    EXPECT_EQ(written(PracticeRound{"a1", "t1", 1, 52}),
              R"({"athleteId":"a1","tournamentId":"t1","roundNumber":1,"score":52})");
    EXPECT_EQ(written(Sponsor{"s", "ร้าน", 5000}), R"({"id":"s","name":"ร้าน","amount":5000})");
    EXPECT_EQ(written(PrizeConfig{
                  "c", "t1", "ทีม", 100, 200, 400, 2, {{"b1", "x", 20, true, false}, {"b2", "y", 12.5, false, true}}}),
              R"({"id":"c","tournamentId":"t1","category":"ทีม","sponsorAmount":100,"feePerPerson":200,)"
              R"("registrationFeeTotal":400,"athleteCount":2,"buckets":[{"id":"b1","label":"x","percentage":20.0,)"
              R"("editable":true,"removable":false},{"id":"b2","label":"y","percentage":12.5,"editable":false,)"
              R"("removable":true}]})");
    EXPECT_EQ(written(Prize{"p", "ทีม", "n", -40, "item", {}, {}, {}, {}, {}}),
              R"({"id":"p","category":"ทีม","name":"n","amount":-40,"source":"item","rankGroup":null,"rank":null,)"
              R"("recipient":null,"gates":null,"sheet":null})");
    EXPECT_EQ(written(SheetRows{"S", {{"a", ""}, {}}}), R"({"name":"S","rows":[["a",""],[]]})");
    EXPECT_EQ(written(AthleteImportResult{}), R"({"added":0,"skipped":[]})");
    // The largest unsigned 64-bit value, which a signed conversion would turn into -1.
    EXPECT_EQ(written(AthleteImportResult{18446744073709551615u, {"x"}}),
              R"({"added":18446744073709551615,"skipped":["x"]})");
}

TEST(RecordWriters, texts_and_reals_follow_the_common_rules) {
    EXPECT_EQ(written(Sponsor{"a\"b\\c/d", "\t\n\x01\x1f\b\f\r", 0}),
              R"({"id":"a\"b\\c/d","name":"\t\n\u0001\u001f\b\f\r","amount":0})");
    // Ill-formed bytes become U+FFFD, one per maximal ill-formed part; DEL is no control.
    EXPECT_EQ(compact_json(ordered_json(std::string("a\xff\xe0\xb8"
                                                    "b\x7f"))),
              "\"a\xef\xbf\xbd\xef\xbf\xbd"
              "b\x7f\"");
    auto percent = [](double p) { return written(FormulaPrize{"n", {}, {}, p, {}, "budget"}); };
    EXPECT_NE(percent(20).find(R"("percent":20.0,)"), std::string::npos);
    EXPECT_NE(percent(12.5).find(R"("percent":12.5,)"), std::string::npos);
    EXPECT_NE(percent(0.1).find(R"("percent":0.1,)"), std::string::npos);
    EXPECT_NE(percent(1.0 / 3).find(R"("percent":0.3333333333333333,)"), std::string::npos);
    // JSON has no NaN or infinity, so both come out as null, which the formula reader takes as an
    // absent percent.
    EXPECT_NE(percent(std::nan("")).find(R"("percent":null,)"), std::string::npos);
    EXPECT_NE(percent(INFINITY).find(R"("percent":null,)"), std::string::npos);
}

TEST(RecordWriters, reals_are_the_shortest_text_that_reads_back) {
    struct Case {
        double value;
        std::string text;
    };
    // The list covers the switch of layout: 123456789012345 stays plain while 1e15 takes an
    // exponent, and 0.0001 stays plain while 0.00001 becomes 1e-05. It also holds negative zero,
    // the smallest positive double and the largest finite one.
    const Case cases[] = {
        {4096.400000000001, "4096.400000000001"},  // one digit shorter than the library's own writer
        {1.3164367751946822e15, "1.3164367751946822e+15"},
        {20, "20.0"},
        {-12.5, "-12.5"},
        {-0.0, "-0.0"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {123456789012345.0, "123456789012345.0"},
        {1e15, "1e+15"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(compact_json(ordered_json(c.value)), c.text) << c.text;

    // The library writer's layout, never longer, and always the same value back.
    std::mt19937_64 random(7);
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        double value;
        // Random bits rather than random numbers reach tiny and huge exponents alike, and memcpy
        // is a defined way to view them as a double.
        std::memcpy(&value, &bits, sizeof value);
        // About one pattern in 2048 has all exponent bits set and is NaN or infinity, which has no
        // number text to compare.
        if (!std::isfinite(value)) continue;
        std::string mine = compact_json(ordered_json(value));
        std::string library = ordered_json(value).dump();
        ASSERT_EQ(std::strtod(mine.c_str(), nullptr), value) << mine;
        ASSERT_LE(mine.size(), library.size()) << mine << " " << library;
        // Takes the text from the e onward, so 1e-05 gives e-05, or "none" without an exponent.
        // Equal results mean both writers chose the same layout even where their digits differ.
        auto exponent = [](const std::string& text) {
            auto e = text.find('e');
            return e == std::string::npos ? std::string("none") : text.substr(e);
        };
        ASSERT_EQ(exponent(mine), exponent(library)) << mine << " " << library;
    }
}

TEST(PrizeFormulas, pretty_form_uses_two_spaces) {
    PrizeFormula f{"สูตร", {{"ที่ 1", 1, "each", 25, {}, "budget"}}};
    EXPECT_EQ(write_prize_formula_pretty(f),
              "{\n  \"name\": \"สูตร\",\n  \"prizes\": [\n    {\n      \"name\": \"ที่ 1\",\n      \"rank\": 1,\n"
              "      \"sex\": \"each\",\n      \"percent\": 25.0,\n      \"amount\": null,\n      \"source\": "
              "\"budget\"\n    }\n  ]\n}");
    EXPECT_EQ(write_prize_formula_pretty(PrizeFormula{"x", {}}), "{\n  \"name\": \"x\",\n  \"prizes\": []\n}");
    auto back = read_prize_formulas("[" + write_prize_formula_pretty(f) + "]");
    ASSERT_TRUE(back.ok()) << back.error();
    // Uses the defaulted equality operators, so every field of the formula and its prizes must
    // survive the trip.
    EXPECT_EQ(*back, std::vector<PrizeFormula>{f});
}

TEST(PrizeFormulas, reader_forms_and_faults) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Puts one prize into a formula. The wrapper adds 23 characters in front, so a fault's column
    // is the position in the prize plus 23: the rank 2.0 ends at character 22 of its prize, hence
    // column 45.
    auto one = [](std::string prize) { return R"([{"name":"F","prizes":[)" + prize + "]}]"; };
    // An unknown key such as note is skipped with its nested value, and keys may come in any
    // order. Integers are strict: 2.0 is refused as a rank, and 9223372036854775808 is one more
    // than an i64 can hold.
    const Case cases[] = {
        {one(R"({"name":"a","note":{"x":[1]},"source":"budget"})"),
         R"([{"name":"F","prizes":[{"name":"a","rank":null,"sex":null,"percent":null,"amount":null,"source":"budget"}]}])"},
        {one(R"({"name":"a","percent":10,"sex":null,"rank":-2,"amount":300,"source":"reserve"})"),
         R"([{"name":"F","prizes":[{"name":"a","rank":-2,"sex":null,"percent":10.0,"amount":300,"source":"reserve"}]}])"},
        {one(R"(["a",1,"male",null,null,"budget"])"),
         R"([{"name":"F","prizes":[{"name":"a","rank":1,"sex":"male","percent":null,"amount":null,"source":"budget"}]}])"},
        {R"([["F",[]],{"prizes":[],"name":"G"}])", R"([{"name":"F","prizes":[]},{"name":"G","prizes":[]}])"},
        {"[]", "[]"},
        {one(R"({"name":"a","rank":2.0,"source":"budget"})"),
         "error: invalid type: floating point `2.0`, expected i64 at line 1 column 45"},
        {one(R"({"name":"a","amount":9223372036854775808,"source":"budget"})"),
         "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 63"},
        {one(R"({"name":"a"})"), "error: missing field `source` at line 1 column 34"},
        {one(R"({"name":"a","name":"b","source":"x"})"), "error: duplicate field `name` at line 1 column 41"},
        {one(R"(["a",1,"male",null,300])"),
         "error: invalid length 5, expected struct FormulaPrize with 6 elements at line 1 column 45"},
        {R"([["F"]])", "error: invalid length 1, expected struct PrizeFormula with 2 elements at line 1 column 5"},
        {R"([["F",[],1]])", "error: trailing characters at line 1 column 10"},
        {R"([7])", "error: invalid type: integer `7`, expected struct PrizeFormula at line 1 column 2"},
        {R"({"name":"F"})", "error: invalid type: map, expected a sequence at line 1 column 0"},
        {R"([{"name":"F","prizes":[]}] [])", "error: trailing characters at line 1 column 28"},
    };
    for (const auto& c : cases) {
        auto r = read_prize_formulas(c.text);
        // A success is written out again as compact JSON and a fault gets a prefix, so one string
        // comparison serves both outcomes.
        EXPECT_EQ(r ? written(*r) : "error: " + r.error(), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace tallyrook
