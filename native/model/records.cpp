#include "model/records.h"

#include <charconv>
#include <cmath>

#include "model/json_text.h"
#include "model/text.h"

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

namespace {

// A real as the shortest digits that read back to the same value (the library's own writer
// sometimes gives one digit more, as 4096.4000000000005 for 4096.400000000001). The layout
// is the usual one: plain notation, with ".0" on whole values, for decimal exponents from -4
// to 14, otherwise "d.ddde+XX"; a value that is not finite is null.
void write_real(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));  // [-]d[.ddd]e(+|-)XX
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    auto e = sci.find('e');
    std::string digits(sci.substr(0, e));
    if (digits.size() > 1) digits.erase(1, 1);  // drop the point
    int exponent = 0;
    auto exp_text = sci.substr(e + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // position of the decimal point after the first digit
    constexpr int min_exp = -4, max_exp = 15;
    if (k <= n && n <= max_exp) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= max_exp) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (min_exp < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        int shown = n - 1;
        out += shown < 0 ? "e-" : "e+";
        shown = shown < 0 ? -shown : shown;
        if (shown < 10) out += '0';
        out += std::to_string(shown);
    }
}

// Escapes only the quote, the backslash and the controls; everything else is written as its
// UTF-8 bytes (ill-formed bytes become U+FFFD).
void write_string(std::string& out, std::string_view text) {
    std::string repaired;
    if (!is_utf8(text)) {
        repaired = utf8_lossy(text);
        text = repaired;
    }
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 && text[run] != '"' &&
               text[run] != '\\')
            ++run;
        out.append(text, i, run - i);
        if (run == text.size()) break;
        i = run;
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0x0F];
                }
        }
    }
    out += '"';
}

// Compact when `indent` is negative, else laid out with `indent` spaces per level, one member
// per line, "[]" and "{}" for empty containers.
template <class Json>
void write_value(std::string& out, const Json& v, int indent, int depth) {
    using T = nlohmann::json::value_t;
    auto line_break = [&](int level) {
        if (indent < 0) return;
        out += '\n';
        out.append(static_cast<std::size_t>(indent * level), ' ');
    };
    switch (v.type()) {
        case T::null:
            out += "null";
            return;
        case T::boolean:
            out += v.template get<bool>() ? "true" : "false";
            return;
        case T::number_integer:
            out += std::to_string(v.template get<std::int64_t>());
            return;
        case T::number_unsigned:
            out += std::to_string(v.template get<std::uint64_t>());
            return;
        case T::number_float:
            write_real(out, v.template get<double>());
            return;
        case T::string:
            write_string(out, v.template get_ref<const std::string&>());
            return;
        case T::array: {
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& element : v) {
                if (!first) out += ',';
                first = false;
                line_break(depth + 1);
                write_value(out, element, indent, depth + 1);
            }
            line_break(depth);
            out += ']';
            return;
        }
        case T::object: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, member] : v.items()) {
                if (!first) out += ',';
                first = false;
                line_break(depth + 1);
                write_string(out, key);
                out += indent < 0 ? ":" : ": ";
                write_value(out, member, indent, depth + 1);
            }
            line_break(depth);
            out += '}';
            return;
        }
        case T::binary:
        case T::discarded:
            out += v.dump(indent, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

}  // namespace

std::string compact_json(const ojson& value) {
    std::string out;
    write_value(out, value, -1, 0);
    return out;
}

std::string pretty_json(const ojson& value) {
    std::string out;
    write_value(out, value, 2, 0);
    return out;
}

std::string pretty_json(const nlohmann::json& value) {
    std::string out;
    write_value(out, value, 2, 0);
    return out;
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
