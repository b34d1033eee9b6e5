/*
 * Turns the model records into JSON text and reads prize formulas back from it. Each write_json
 * overload opens an object, writes its members in a fixed order and closes it; nested records go
 * through their own overloads, so a team's text holds full athlete objects. Prize formulas also
 * travel the other way: read_prize_formulas hands the text to the json_text reader, which fills
 * each record from a shape listing its fields. The formula writers and shapes use the same keys in
 * the same order, so what is written can be read back.
 */
#include "model/records.h"

#include <charconv>
#include <cmath>

#include "core/json_writer.h"
#include "core/text.h"
#include "model/json_text.h"

namespace tallyrook {

// The order of the member calls is the key order of the text, and the tests compare whole strings,
// so a moved or renamed key breaks them.
void write_json(JsonWriter& w, const Tournament& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("name", v.name);
    w.member("eventDate", v.event_date);
    w.member("venue", v.venue);
    w.member("startCourseMale", v.start_course_male);
    w.member("startCourseFemale", v.start_course_female);
    w.member("format", v.format);
    w.end_object();
}

// Every field goes out, including phone, idCard and medicalCondition, and the same text appears
// for each member inside a Team.
void write_json(JsonWriter& w, const Athlete& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("tournamentId", v.tournament_id);
    w.member("name", v.name);
    w.member("age", v.age);
    w.member("sex", v.sex);
    w.member("address", v.address);
    w.member("province", v.province);
    w.member("phone", v.phone);
    w.member("idCard", v.id_card);
    w.member("matchType", v.match_type);
    w.member("medicalCondition", v.medical_condition);
    w.end_object();
}

void write_json(JsonWriter& w, const Team& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("tournamentId", v.tournament_id);
    w.member("name", v.name);
    w.member("matchType", v.match_type);
    w.member("members", v.members);
    w.end_object();
}

void write_json(JsonWriter& w, const PlayGroup& v) {
    w.begin_object();
    w.member("matchType", v.match_type);
    w.member("groupNumber", v.group_number);
    w.member("startCourse", v.start_course);
    w.member("startGate", v.start_gate);
    w.member("sex", v.sex);
    w.member("ageDivision", v.age_division);
    w.member("name", v.name);
    w.member("athleteIds", v.athlete_ids);
    w.end_object();
}

void write_json(JsonWriter& w, const GateScore& v) {
    w.begin_object();
    w.member("gateNumber", v.gate_number);
    w.member("course", v.course);
    w.member("strokes", v.strokes);
    w.member("gateInOne", v.gate_in_one);
    w.end_object();
}

// The totals are written as they stand in the record; nothing is summed from the gates here, so
// they must be filled in beforehand.
void write_json(JsonWriter& w, const MatchResult& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("tournamentId", v.tournament_id);
    w.member("athleteId", v.athlete_id);
    w.member("matchDate", v.match_date);
    w.member("event", v.event);
    w.member("teamId", v.team_id);
    w.member("courseATotal", v.course_a_total);
    w.member("courseBTotal", v.course_b_total);
    w.member("total", v.total);
    w.member("gates", v.gates);
    w.end_object();
}

void write_json(JsonWriter& w, const PracticeRound& v) {
    w.begin_object();
    w.member("athleteId", v.athlete_id);
    w.member("tournamentId", v.tournament_id);
    w.member("roundNumber", v.round_number);
    w.member("score", v.score);
    w.end_object();
}

void write_json(JsonWriter& w, const Sponsor& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("name", v.name);
    w.member("amount", v.amount);
    w.end_object();
}

void write_json(JsonWriter& w, const PrizeBucket& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("label", v.label);
    w.member("percentage", v.percentage);
    w.member("editable", v.editable);
    w.member("removable", v.removable);
    w.end_object();
}

void write_json(JsonWriter& w, const PrizeConfig& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("tournamentId", v.tournament_id);
    w.member("category", v.category);
    w.member("sponsorAmount", v.sponsor_amount);
    w.member("feePerPerson", v.fee_per_person);
    w.member("registrationFeeTotal", v.registration_fee_total);
    w.member("athleteCount", v.athlete_count);
    w.member("buckets", v.buckets);
    w.end_object();
}

// Here gates is an optional text, unlike the list of GateScore in MatchResult. The amount may be
// negative and is written with its sign.
void write_json(JsonWriter& w, const Prize& v) {
    w.begin_object();
    w.member("id", v.id);
    w.member("category", v.category);
    w.member("name", v.name);
    w.member("amount", v.amount);
    w.member("source", v.source);
    w.member("rankGroup", v.rank_group);
    w.member("rank", v.rank);
    w.member("recipient", v.recipient);
    w.member("gates", v.gates);
    w.member("sheet", v.sheet);
    w.end_object();
}

// An empty row is written as [] and an empty cell as "", so row and cell positions survive.
void write_json(JsonWriter& w, const SheetRows& v) {
    w.begin_object();
    w.member("name", v.name);
    w.member("rows", v.rows);
    w.end_object();
}

void write_json(JsonWriter& w, const AthleteImportResult& v) {
    w.begin_object();
    w.member("added", v.added);
    w.member("skipped", v.skipped);
    w.end_object();
}

void write_json(JsonWriter& w, const FormulaPrize& v) {
    w.begin_object();
    w.member("name", v.name);
    w.member("rank", v.rank);
    w.member("sex", v.sex);
    w.member("percent", v.percent);
    w.member("amount", v.amount);
    w.member("source", v.source);
    w.end_object();
}

void write_json(JsonWriter& w, const PrizeFormula& v) {
    w.begin_object();
    w.member("name", v.name);
    w.member("prizes", v.prizes);
    w.end_object();
}

// Gives one bare object, while read_prize_formulas needs an array, so the text must be put between
// brackets before it can be read back.
std::string write_prize_formula_pretty(const PrizeFormula& formula) {
    std::string out;
    JsonWriter w(out, 2);
    write_json(w, formula);
    return out;
}

namespace {

// The shape's field order is also the positional order: ["a",1,"male",null,null,"budget"] gives
// rank 1, sex male, no percent, no amount and source budget. Inserting or moving a field here
// changes what existing positional text means.
void read_formula_prize(json_text::Reader& in, FormulaPrize& out) {
    using json_text::Field;
    // Built once, on the first call, and shared by later ones. A missing required field fails the
    // read, a missing or null optional one leaves the value empty, and an unknown key is skipped.
    static const json_text::RecordShape<FormulaPrize> shape{
        "FormulaPrize",
        {
            Field<FormulaPrize>::required("name", [](auto& r, auto& v) { v.name = r.string(); }),
            Field<FormulaPrize>::optional("rank", [](auto& r, auto& v) { v.rank = r.optional_i64(); }),
            Field<FormulaPrize>::optional("sex", [](auto& r, auto& v) { v.sex = r.optional_string(); }),
            Field<FormulaPrize>::optional("percent", [](auto& r, auto& v) { v.percent = r.optional_f64(); }),
            Field<FormulaPrize>::optional("amount", [](auto& r, auto& v) { v.amount = r.optional_i64(); }),
            Field<FormulaPrize>::required("source", [](auto& r, auto& v) { v.source = r.string(); }),
        }};
    in.record(shape, out);
}

// Each element of prizes goes through read_formula_prize. Both fields are required, but prizes may
// be an empty array.
void read_prize_formula(json_text::Reader& in, PrizeFormula& out) {
    using json_text::Field;
    static const json_text::RecordShape<PrizeFormula> shape{
        "PrizeFormula",
        {
            Field<PrizeFormula>::required("name", [](auto& r, auto& v) { v.name = r.string(); }),
            Field<PrizeFormula>::required(
                "prizes", [](auto& r, auto& v) { v.prizes = r.template list<FormulaPrize>(read_formula_prize); }),
        }};
    in.record(shape, out);
}

}  // namespace

// A top-level value other than an array fails, as does further text after the closing bracket; []
// gives an empty list.
Outcome<std::vector<PrizeFormula>> read_prize_formulas(std::string_view text) {
    return json_text::read_document(text,
                                    [](json_text::Reader& in) { return in.list<PrizeFormula>(read_prize_formula); });
}

}  // namespace tallyrook
