#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_writer.h"
#include "core/outcome.h"
#include "model/arguments.h"

namespace tallyrook {

// The records that commands answer with (the records they take as arguments come with
// model/arguments.h, included here so one header brings every record). Each writes itself as a JSON object whose keys
// come in the fixed order of its write_json; an absent optional value is written as the key with null.

struct Tournament {
    std::string id;
    std::string name;
    std::optional<std::string> event_date;
    std::optional<std::string> venue;
    std::string start_course_male = "A";
    std::string start_course_female = "A";
    std::string format = "hat";
};

struct Athlete {
    std::string id;
    std::string tournament_id;
    std::string name;
    std::int64_t age = 0;
    std::string sex;
    std::optional<std::string> address;
    std::string province;
    std::optional<std::string> phone;
    std::optional<std::string> id_card;
    std::string match_type;
    std::string medical_condition;
};

// A team, or a pair when its match type is of the pair kind.
struct Team {
    std::string id;
    std::string tournament_id;
    std::string name;
    std::string match_type;
    std::vector<Athlete> members;
};

// A play group is known by its match type and group number; it has no id.
struct PlayGroup {
    std::string match_type;
    std::int64_t group_number = 0;
    std::string start_course;
    std::int64_t start_gate = 1;
    std::optional<std::string> sex;
    std::optional<std::string> age_division;
    std::optional<std::string> name;
    std::vector<std::string> athlete_ids;
};

struct GateScore {
    std::int64_t gate_number = 0;
    std::string course;
    std::int64_t strokes = 0;
    bool gate_in_one = false;
};

// One score card. The three totals are computed when the card is read or saved.
struct MatchResult {
    std::string id;
    std::string tournament_id;
    std::string athlete_id;
    std::string match_date;
    std::string event;
    std::optional<std::string> team_id;
    std::int64_t course_a_total = 0;
    std::int64_t course_b_total = 0;
    std::int64_t total = 0;
    std::vector<GateScore> gates;
};

struct PracticeRound {
    std::string athlete_id;
    std::string tournament_id;
    std::int64_t round_number = 0;
    std::int64_t score = 0;
};

struct Sponsor {
    std::string id;
    std::string name;
    std::int64_t amount = 0;
};

struct PrizeBucket {
    std::string id;
    std::string label;
    double percentage = 0;
    bool editable = false;
    bool removable = false;
};

struct PrizeConfig {
    std::string id;
    std::string tournament_id;
    std::string category;
    std::int64_t sponsor_amount = 0;
    std::int64_t fee_per_person = 0;
    std::int64_t registration_fee_total = 0;
    std::int64_t athlete_count = 0;
    std::vector<PrizeBucket> buckets;
};

struct Prize {
    std::string id;
    std::string category;
    std::string name;
    std::int64_t amount = 0;
    std::string source;
    std::optional<std::string> rank_group;
    std::optional<std::int64_t> rank;
    std::optional<std::string> recipient;
    std::optional<std::string> gates;
    std::optional<std::string> sheet;
};

// One sheet of a workbook that was read, every cell as text.
struct SheetRows {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

struct AthleteImportResult {
    std::uint64_t added = 0;
    std::vector<std::string> skipped;
};

struct FormulaPrize {
    std::string name;
    std::optional<std::int64_t> rank;
    std::optional<std::string> sex;
    std::optional<double> percent;
    std::optional<std::int64_t> amount;
    std::string source;

    bool operator==(const FormulaPrize&) const = default;
};

// A named recipe for dividing prize money.
struct PrizeFormula {
    std::string name;
    std::vector<FormulaPrize> prizes;

    bool operator==(const PrizeFormula&) const = default;
};

void write_json(JsonWriter& w, const Tournament& v);
void write_json(JsonWriter& w, const Athlete& v);
void write_json(JsonWriter& w, const Team& v);
void write_json(JsonWriter& w, const PlayGroup& v);
void write_json(JsonWriter& w, const GateScore& v);
void write_json(JsonWriter& w, const MatchResult& v);
// A card's text grows with its gates (about 60 bytes each).
inline std::size_t json_size_hint(const MatchResult& v) { return 256 + 64 * v.gates.size(); }
void write_json(JsonWriter& w, const PracticeRound& v);
void write_json(JsonWriter& w, const Sponsor& v);
void write_json(JsonWriter& w, const PrizeBucket& v);
void write_json(JsonWriter& w, const PrizeConfig& v);
void write_json(JsonWriter& w, const Prize& v);
void write_json(JsonWriter& w, const SheetRows& v);
void write_json(JsonWriter& w, const AthleteImportResult& v);
void write_json(JsonWriter& w, const FormulaPrize& v);
void write_json(JsonWriter& w, const PrizeFormula& v);

// One prize formula in the two-space-indented form of the prize-formula file.
std::string write_prize_formula_pretty(const PrizeFormula& formula);

// Reads the whole text of the prize-formula file: a JSON array of formulas, each in object or
// positional form. The first fault fails the whole read with the reader's message, which ends
// with " at line L column C".
Outcome<std::vector<PrizeFormula>> read_prize_formulas(std::string_view text);

}  // namespace tallyrook
