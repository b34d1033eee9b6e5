/*
 * Feeds JSON text through the list readers and compares the outcome with an expected string. check
 * runs a table of cases, read_list parses and reads each one, and the show specialisation for the
 * record type writes out its members. One bad record replaces the whole result by its error. Error
 * texts are compared in full, so a change of wording in the readers fails here.
 */
#include "model/arguments.h"

#include <gtest/gtest.h>

#include "core/json_writer.h"
#include "model/records.h"

namespace tallyrook {
namespace {

using nlohmann::json;

// There is no general body, so a record type needs its own specialisation before check can be used
// with it.
template <class T>
std::string show(const T& v);

template <>
std::string show(const GroupInput& g) {
    // The quotes keep an empty string apart from an absent one, which shows as none.
    auto opt = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("none"); };
    return g.start_course + " " + std::to_string(g.start_gate) + " " + opt(g.sex) + " " + opt(g.age_division) + " " +
           opt(g.name) + " " + json(g.athlete_ids).dump();
}

template <>
std::string show(const PrizeInput& p) {
    auto opt = [](const auto& s) { return s ? json(*s).dump() : std::string("none"); };
    return p.name + " " + std::to_string(p.amount) + " " + p.source + " " + opt(p.rank_group) + " " + opt(p.rank) +
           " " + opt(p.recipient) + " " + opt(p.gates) + " " + opt(p.sheet);
}

template <>
std::string show(const NewAthlete& a) {
    // Members are written bare, so empty ones leave only their separating spaces, as in the
    // expected "B 1   ".
    return a.name + " " + std::to_string(a.age) + " " + a.sex + " " + a.province + " " + a.match_type;
}

template <>
std::string show(const SponsorInput& s) {
    return s.name + " " + std::to_string(s.amount);
}

template <>
std::string show(const GateScoreInput& g) {
    return std::to_string(g.gate_number) + " " + g.course + " " + std::to_string(g.strokes);
}

template <>
std::string show(const PrizeBucketInput& b) {
    // dump writes a double with its fraction, so 20 comes out as 20.0.
    return b.label + " " + json(b.percentage).dump() + " " + (b.editable ? "true" : "false") + " " +
           (b.removable ? "true" : "false");
}

template <>
std::string show(const ExportSheet& s) {
    return s.name + " " + json(s.title).dump() + " " + json(s.headers).dump() + " " + json(s.rows).dump();
}

template <>
std::string show(const AgeDivision& d) {
    // The ordered form keeps the members as they were written; plain json would sort the keys and
    // put maxAge before minAge.
    return compact_json(nlohmann::ordered_json(d));
}

// Reads the list and shows each record on a line, or the failure.
template <class T>
std::string read_list(const std::string& text) {
    auto r = Reader<std::vector<T>>::read(json::parse(text));
    if (!r) return "error: " + r.error();
    std::string out;
    for (const auto& item : *r) out += (out.empty() ? "" : "\n") + show(item);
    return out;
}

struct Case {
    std::string text;
    std::string expected;
};

template <class T>
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(read_list<T>(c.text), c.expected) << c.text;
}

// Present keys are read in byte order before absent ones are reported. With startGate 2.5 and
// athleteIds [7] the fault is the 7, since "athleteIds" sorts first. startGate 2.5 without
// startCourse is a type fault; only a good startGate lets the missing startCourse show.
TEST(ArgumentRecords, group_input_defaults_and_faults) {
    // In array form the length in the message is the position, from 0, of the first missing value
    // that has no default. ["A"] gives 2, because startGate may be left out but sex may not;
    // ["A",2,null] gives 5, past ageDivision and name to athleteIds. Too many values have a
    // message of their own.
    check<GroupInput>({
        {R"([{"startCourse":"A","athleteIds":[]}])", "A 1 none none none []"},
        {R"([{"startCourse":"B","startGate":-3,"sex":"","ageDivision":null,"name":"g","athleteIds":["x"],"id":5}])",
         R"(B -3 "" none "g" ["x"])"},
        {R"([{"startCourse":"A","startGate":null,"athleteIds":[]}])", "error: invalid type: null, expected i64"},
        {R"([{"startCourse":"A","startGate":2.5,"athleteIds":[]}])",
         "error: invalid type: floating point `2.5`, expected i64"},
        {R"([{"startCourse":"A","startGate":2.5,"athleteIds":[7]}])",
         "error: invalid type: integer `7`, expected a string"},
        {R"([{"startCourse":"A","athleteIds":null}])", "error: invalid type: null, expected a sequence"},
        {R"([{"startGate":2.5}])", "error: invalid type: floating point `2.5`, expected i64"},
        {R"([{"startGate":2}])", "error: missing field `startCourse`"},
        {R"([["A",2,null,"u54","n",["x"]]])", R"(A 2 none "u54" "n" ["x"])"},
        {R"([["A"]])", "error: invalid length 2, expected struct GroupInput with 6 elements"},
        {R"([["A",2]])", "error: invalid length 2, expected struct GroupInput with 6 elements"},
        {R"([["A",2,null]])", "error: invalid length 5, expected struct GroupInput with 6 elements"},
        {R"([["A",2,null,null,null,[],1]])", "error: invalid length 7, expected fewer elements in array"},
        {R"([{"startCourse":"A","athleteIds":[]},"x"])",
         "error: invalid type: string \"x\", expected struct GroupInput"},
        {R"({"startCourse":"A","athleteIds":[]})", "error: invalid type: map, expected a sequence"},
        {"null", "error: invalid type: null, expected a sequence"},
        {"[]", ""},
    });
}

TEST(ArgumentRecords, prize_input_defaults_and_faults) {
    // 9223372036854775808 is one above the largest i64, but the parser holds it as an unsigned
    // integer, so the value is at fault. One below the smallest i64 fits no integer type and
    // becomes floating point, so the type is at fault and the number prints rounded. 1e2 is
    // floating point by its notation, although whole.
    check<PrizeInput>({
        {R"([{"name":"n","amount":500,"source":"budget","rank":null,"id":{},"position":3}])",
         "n 500 budget none none none none none"},
        {R"([{"name":"n","amount":500,"source":"budget","rank":1.5}])",
         "error: invalid type: floating point `1.5`, expected i64"},
        {R"([["n",500,"budget",null,1,null]])", "n 500 budget none 1 none none none"},
        {R"([["n",500,"budget",null,1,null,"A1,B12","s"]])", R"(n 500 budget none 1 none "A1,B12" "s")"},
        {R"([["n",500,"budget",null,1]])", "error: invalid length 5, expected struct PrizeInput with 8 elements"},
        {R"([{"name":"n","amount":9223372036854775808,"source":"x"}])",
         "error: invalid value: integer `9223372036854775808`, expected i64"},
        {R"([{"name":"n","amount":-9223372036854775809,"source":"x"}])",
         "error: invalid type: floating point `-9223372036854775808.0`, expected i64"},
        {R"([{"name":"n","amount":1e2,"source":"x"}])", "error: invalid type: floating point `100.0`, expected i64"},
    });
}

TEST(ArgumentRecords, the_other_records) {
    // Of two equal keys the last one counts, so the name is B. In the final case the first record
    // is good but the second fails the list, and age is named because it is the first missing
    // field in table order.
    check<NewAthlete>({
        {R"([{"name":"ก","age":30,"sex":"male","province":"p","matchType":"บุคคล"}])", "ก 30 male p บุคคล"},
        {R"([{"name":"ก","age":30,"sex":"male","province":"p"}])", "error: missing field `matchType`"},
        {R"([{"name":"ก","age":"30","sex":"male","province":"p","matchType":"m"}])",
         "error: invalid type: string \"30\", expected i64"},
        {R"([["ก",30,"male","p"]])", "error: invalid length 4, expected struct NewAthlete with 5 elements"},
        {R"([{"name":"A","name":"B","age":1,"sex":"","province":"","matchType":""}])", "B 1   "},
        {R"([{"name":"A","age":1,"sex":"","province":"","matchType":""},{"name":"B"}])", "error: missing field `age`"},
    });
    check<SponsorInput>({
        {R"([["s",100]])", "s 100"},
        {R"([["s"]])", "error: invalid length 1, expected struct SponsorInput with 2 elements"},
    });
    check<GateScoreInput>({
        {R"([{"gateNumber":1,"course":"A","strokes":3}])", "1 A 3"},
        {R"([[1,"A"]])", "error: invalid length 2, expected struct GateScoreInput with 3 elements"},
    });
    check<PrizeBucketInput>({
        {R"([{"label":"x","percentage":20,"editable":true,"removable":false}])", "x 20.0 true false"},
        {R"([{"label":"x","percentage":20,"editable":1,"removable":false}])",
         "error: invalid type: integer `1`, expected a boolean"},
        {R"([["x",1.5,true]])", "error: invalid length 3, expected struct PrizeBucketInput with 4 elements"},
    });
    // Rows of different length and nested cells come back unchanged.
    check<ExportSheet>({
        {R"([{"name":"S","title":["t"],"headers":["a","b"],"rows":[[null,1,"x",true,[1,{}]],[]]}])",
         R"(S ["t"] ["a","b"] [[null,1,"x",true,[1,{}]],[]])"},
        {R"([{"name":"S","title":[],"headers":[],"rows":[{"a":1}]}])", "error: invalid type: map, expected a sequence"},
        {R"([["S",[],[]]])", "error: invalid length 3, expected struct ExportSheet with 4 elements"},
    });
    // In object form an absent age becomes null; in array form all four values must be there.
    check<AgeDivision>({
        {R"([{"key":"k","label":"l"},["k2","l2",null,40]])",
         "{\"key\":\"k\",\"label\":\"l\",\"minAge\":null,\"maxAge\":null}\n"
         "{\"key\":\"k2\",\"label\":\"l2\",\"minAge\":null,\"maxAge\":40}"},
        {R"([["k","l"]])", "error: invalid length 2, expected struct AgeDivision with 4 elements"},
        {R"([{"key":"k"}])", "error: missing field `label`"},
    });
}

}  // namespace
}  // namespace tallyrook
