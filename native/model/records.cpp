#include "model/records.h"
#include "core/json_writer.h"

#include <charconv>
#include <cmath>

#include "model/json_text.h"
#include "core/text.h"

namespace tallyrook {

using ojson = nlohmann::ordered_json;

namespace {

template <class T>
ojson nullable(const std::optional<T>& value) {
    if (!value) return nullptr;
    return ojson(*value);
}

}  // namespace

void to_json(ojson& j, const Tournament& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["name"] = v.name;
    j["eventDate"] = nullable(v.event_date);
    j["venue"] = nullable(v.venue);
    j["startCourseMale"] = v.start_course_male;
    j["startCourseFemale"] = v.start_course_female;
    j["format"] = v.format;
}

void to_json(ojson& j, const Athlete& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["tournamentId"] = v.tournament_id;
    j["name"] = v.name;
    j["age"] = v.age;
    j["sex"] = v.sex;
    j["address"] = nullable(v.address);
    j["province"] = v.province;
    j["phone"] = nullable(v.phone);
    j["idCard"] = nullable(v.id_card);
    j["matchType"] = v.match_type;
    j["medicalCondition"] = v.medical_condition;
}

void to_json(ojson& j, const Team& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["tournamentId"] = v.tournament_id;
    j["name"] = v.name;
    j["matchType"] = v.match_type;
    j["members"] = ojson::array();
    for (const auto& m : v.members) j["members"].push_back(m);
}

void to_json(ojson& j, const PlayGroup& v) {
    j = ojson::object();
    j["matchType"] = v.match_type;
    j["groupNumber"] = v.group_number;
    j["startCourse"] = v.start_course;
    j["startGate"] = v.start_gate;
    j["sex"] = nullable(v.sex);
    j["ageDivision"] = nullable(v.age_division);
    j["name"] = nullable(v.name);
    j["athleteIds"] = v.athlete_ids;
}

void to_json(ojson& j, const GateScore& v) {
    j = ojson::object();
    j["gateNumber"] = v.gate_number;
    j["course"] = v.course;
    j["strokes"] = v.strokes;
    j["gateInOne"] = v.gate_in_one;
}

void to_json(ojson& j, const MatchResult& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["tournamentId"] = v.tournament_id;
    j["athleteId"] = v.athlete_id;
    j["matchDate"] = v.match_date;
    j["event"] = v.event;
    j["teamId"] = nullable(v.team_id);
    j["courseATotal"] = v.course_a_total;
    j["courseBTotal"] = v.course_b_total;
    j["total"] = v.total;
    j["gates"] = ojson::array();
    for (const auto& g : v.gates) j["gates"].push_back(g);
}

void to_json(ojson& j, const PracticeRound& v) {
    j = ojson::object();
    j["athleteId"] = v.athlete_id;
    j["tournamentId"] = v.tournament_id;
    j["roundNumber"] = v.round_number;
    j["score"] = v.score;
}

void to_json(ojson& j, const Sponsor& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["name"] = v.name;
    j["amount"] = v.amount;
}

void to_json(ojson& j, const PrizeBucket& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["label"] = v.label;
    j["percentage"] = v.percentage;
    j["editable"] = v.editable;
    j["removable"] = v.removable;
}

void to_json(ojson& j, const PrizeConfig& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["tournamentId"] = v.tournament_id;
    j["category"] = v.category;
    j["sponsorAmount"] = v.sponsor_amount;
    j["feePerPerson"] = v.fee_per_person;
    j["registrationFeeTotal"] = v.registration_fee_total;
    j["athleteCount"] = v.athlete_count;
    j["buckets"] = ojson::array();
    for (const auto& b : v.buckets) j["buckets"].push_back(b);
}

void to_json(ojson& j, const Prize& v) {
    j = ojson::object();
    j["id"] = v.id;
    j["category"] = v.category;
    j["name"] = v.name;
    j["amount"] = v.amount;
    j["source"] = v.source;
    j["rankGroup"] = nullable(v.rank_group);
    j["rank"] = nullable(v.rank);
    j["recipient"] = nullable(v.recipient);
    j["gates"] = nullable(v.gates);
    j["sheet"] = nullable(v.sheet);
}

void to_json(ojson& j, const SheetRows& v) {
    j = ojson::object();
    j["name"] = v.name;
    j["rows"] = v.rows;
}

void to_json(ojson& j, const AthleteImportResult& v) {
    j = ojson::object();
    j["added"] = v.added;
    j["skipped"] = v.skipped;
}

void to_json(ojson& j, const FormulaPrize& v) {
    j = ojson::object();
    j["name"] = v.name;
    j["rank"] = nullable(v.rank);
    j["sex"] = nullable(v.sex);
    j["percent"] = nullable(v.percent);
    j["amount"] = nullable(v.amount);
    j["source"] = v.source;
}

void to_json(ojson& j, const PrizeFormula& v) {
    j = ojson::object();
    j["name"] = v.name;
    j["prizes"] = ojson::array();
    for (const auto& p : v.prizes) j["prizes"].push_back(p);
}

std::string write_prize_formula_pretty(const PrizeFormula& formula) { return pretty_json(ojson(formula)); }

namespace {

void read_formula_prize(json_text::Reader& in, FormulaPrize& out) {
    using json_text::Field;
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

Outcome<std::vector<PrizeFormula>> read_prize_formulas(std::string_view text) {
    return json_text::read_document(text,
                                    [](json_text::Reader& in) { return in.list<PrizeFormula>(read_prize_formula); });
}

}  // namespace tallyrook
