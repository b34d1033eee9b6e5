/*
 * Pins down the readers' exact messages, the printing of reals and the nesting limit of
 * parse_call_json. Outcomes are flattened to plain strings, so a table row can state success or
 * the full error text in the same way. The single-value tests decode with the library's own parser
 * and then call Reader, while the nesting test sends raw text through parse_call_json.
 */
#include "core/json_read.h"

#include <gtest/gtest.h>

#include "core/call_texts.h"

namespace tallyrook {
namespace {

using nlohmann::json;

// Gives "ok" without the value, so the tables check acceptance alone; values are compared
// separately where they matter.
template <class T>
std::string outcome_text(const Outcome<T>& r) {
    if (!r.ok()) return "error: " + r.error();
    return "ok";
}

// Runs one input through four readers. The number rows sit on the borders between the library's
// number kinds: 3.0 and 1e2 are reals because of the point and the exponent, even though their
// values are whole.
TEST(JsonRead, type_rules_refuse_what_they_do_not_take) {
    struct Case {
        const char* input;
        // The expected outcomes stand in this order in each row, which is also the order of the
        // four checks in the loop.
        std::string integer, text, real, boolean;
    };
    // One past the largest i64 is still decoded as unsigned and gives "invalid value". One below
    // the smallest fits no integer kind, becomes a real and so gives "invalid type", printed as
    // the nearest double, which ends in 808.
    const Case cases[] = {
        {"5", "ok", "error: invalid type: integer `5`, expected a string", "ok",
         "error: invalid type: integer `5`, expected a boolean"},
        {"-7", "ok", "error: invalid type: integer `-7`, expected a string", "ok",
         "error: invalid type: integer `-7`, expected a boolean"},
        {"3.0", "error: invalid type: floating point `3.0`, expected i64",
         "error: invalid type: floating point `3.0`, expected a string", "ok",
         "error: invalid type: floating point `3.0`, expected a boolean"},
        {"1e2", "error: invalid type: floating point `100.0`, expected i64",
         "error: invalid type: floating point `100.0`, expected a string", "ok",
         "error: invalid type: floating point `100.0`, expected a boolean"},
        {"9223372036854775807", "ok", "error: invalid type: integer `9223372036854775807`, expected a string", "ok",
         "error: invalid type: integer `9223372036854775807`, expected a boolean"},
        {"9223372036854775808", "error: invalid value: integer `9223372036854775808`, expected i64",
         "error: invalid type: integer `9223372036854775808`, expected a string", "ok",
         "error: invalid type: integer `9223372036854775808`, expected a boolean"},
        {"-9223372036854775809", "error: invalid type: floating point `-9223372036854775808.0`, expected i64",
         "error: invalid type: floating point `-9223372036854775808.0`, expected a string", "ok",
         "error: invalid type: floating point `-9223372036854775808.0`, expected a boolean"},
        {"null", "error: invalid type: null, expected i64", "error: invalid type: null, expected a string",
         "error: invalid type: null, expected f64", "error: invalid type: null, expected a boolean"},
        {"\"30\"", "error: invalid type: string \"30\", expected i64", "ok",
         "error: invalid type: string \"30\", expected f64", "error: invalid type: string \"30\", expected a boolean"},
        {"true", "error: invalid type: boolean `true`, expected i64",
         "error: invalid type: boolean `true`, expected a string", "error: invalid type: boolean `true`, expected f64",
         "ok"},
        {"[1]", "error: invalid type: sequence, expected i64", "error: invalid type: sequence, expected a string",
         "error: invalid type: sequence, expected f64", "error: invalid type: sequence, expected a boolean"},
        {"{}", "error: invalid type: map, expected i64", "error: invalid type: map, expected a string",
         "error: invalid type: map, expected f64", "error: invalid type: map, expected a boolean"},
    };
    for (const auto& c : cases) {
        json v = json::parse(c.input);
        EXPECT_EQ(outcome_text(Reader<std::int64_t>::read(v)), c.integer) << c.input;
        EXPECT_EQ(outcome_text(Reader<std::string>::read(v)), c.text) << c.input;
        EXPECT_EQ(outcome_text(Reader<double>::read(v)), c.real) << c.input;
        EXPECT_EQ(outcome_text(Reader<bool>::read(v)), c.boolean) << c.input;
    }
}

TEST(JsonRead, lists_and_optionals) {
    EXPECT_EQ(Reader<std::vector<std::string>>::read(json::parse(R"(["a","b"])")).value(),
              (std::vector<std::string>{"a", "b"}));
    // The second element fails the whole list, and its message comes through unchanged, without a
    // position.
    EXPECT_EQ(outcome_text(Reader<std::vector<std::string>>::read(json::parse(R"(["a",7])"))),
              "error: invalid type: integer `7`, expected a string");
    // A default json() is null: an error for a list, but an empty optional in the check below.
    EXPECT_EQ(outcome_text(Reader<std::vector<std::string>>::read(json())),
              "error: invalid type: null, expected a sequence");
    EXPECT_FALSE(Reader<std::optional<std::int64_t>>::read(json()).value().has_value());
    EXPECT_EQ(Reader<double>::read(json::parse("20")).value(), 20.0);
}

// 1e21 and -1e-7 are values that common printers would give an exponent; 20 shows the ".0" added
// to whole values.
TEST(JsonRead, reals_print_shortest_without_exponent) {
    EXPECT_EQ(json_read::format_real(2.5), "2.5");
    EXPECT_EQ(json_read::format_real(20), "20.0");
    EXPECT_EQ(json_read::format_real(0.1), "0.1");
    EXPECT_EQ(json_read::format_real(1e21), "1000000000000000000000.0");
    EXPECT_EQ(json_read::format_real(-1e-7), "-0.0000001");
}

// Builds depth containers around inner: nested(2, '[', ']') gives [[1]], and with braces it gives
// {"k":{"k":1}}. An inner of "{}" or "[]" adds one more level.
std::string nested(int depth, char open, char close, const std::string& inner = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open == '{' ? std::string("{\"k\":") : std::string(1, open);
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// Depth 128 passes and 129 fails. Arrays and objects share one count, so 127 arrays around {} pass
// while 128 objects around [] do not.
TEST(JsonRead, call_text_is_refused_beyond_the_nesting_limit_before_a_tree_is_built) {
    struct Case {
        std::string text;
        std::string outcome;
    };
    // A million unclosed brackets report the depth and not bad syntax, because the parse stops at
    // the 129th bracket, long before the missing end is noticed. The last three rows are a cut-off
    // text, an empty one and one with something after the value.
    const Case cases[] = {
        {nested(kMaxJsonDepth, '[', ']'), "ok"},
        {nested(kMaxJsonDepth, '{', '}'), "ok"},
        {nested(kMaxJsonDepth - 1, '[', ']', "{}"), "ok"},
        {nested(kMaxJsonDepth + 1, '[', ']'), "error: " + json_too_deep_text()},
        {nested(kMaxJsonDepth, '{', '}', "[]"), "error: " + json_too_deep_text()},
        {nested(1000000, '[', ']'), "error: " + json_too_deep_text()},
        {std::string(1000000, '['), "error: " + json_too_deep_text()},
        {"[1,", "not JSON"},
        {"", "not JSON"},
        {R"({"a":[1,{"b":null}]} x)", "not JSON"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_call_json(c.text);
        // Text that is not JSON arrives as a successful Outcome holding a discarded value, so it
        // needs its own check after the error.
        std::string outcome = !parsed ? "error: " + parsed.error() : parsed->is_discarded() ? "not JSON" : "ok";
        // The cut to 40 characters keeps a failing row from printing a million brackets.
        EXPECT_EQ(outcome, c.outcome) << c.text.substr(0, 40);
    }
    // For accepted text the limited builder must give the same tree as the library's own parse.
    EXPECT_EQ(*parse_call_json(R"({"a":[1,{"b":null}],"c":"\u0e01"})"),
              json::parse(R"({"a":[1,{"b":null}],"c":"\u0e01"})"));
}

}  // namespace
}  // namespace tallyrook
