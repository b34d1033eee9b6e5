/*
 * Turns decoded JSON values into argument records. Each read holds a table that ties JSON keys to
 * struct members and says whether a key may be absent, then passes it with the record's name to
 * json_read::record, which does the reading. The order of a table is the order of the values in
 * array form, so moving a row changes what callers must send. The record name appears in error
 * messages.
 */
#include "model/arguments.h"

namespace tallyrook {

using json_read::field;
using json_read::FieldRule;
using json_read::Presence;

Outcome<NewAthlete> Reader<NewAthlete>::read(const nlohmann::json& v) {
    // Built on the first call and shared by later ones. The member's type decides what is
    // accepted: age is an integer, so "30" in quotes is refused.
    static const std::vector<FieldRule<NewAthlete>> fields{
        field("name", Presence::required, &NewAthlete::name),
        field("age", Presence::required, &NewAthlete::age),
        field("sex", Presence::required, &NewAthlete::sex),
        field("province", Presence::required, &NewAthlete::province),
        field("matchType", Presence::required, &NewAthlete::match_type),
    };
    return json_read::record(v, "NewAthlete", fields);
}

Outcome<GroupInput> Reader<GroupInput>::read(const nlohmann::json& v) {
    // startGate is defaulted but its member is a plain integer: left out it is 1, while null is
    // refused. sex is optional, so in array form its place must still be filled, if only with
    // null.
    static const std::vector<FieldRule<GroupInput>> fields{
        field("startCourse", Presence::required, &GroupInput::start_course),
        field("startGate", Presence::defaulted, &GroupInput::start_gate),
        field("sex", Presence::optional, &GroupInput::sex),
        field("ageDivision", Presence::defaulted, &GroupInput::age_division),
        field("name", Presence::defaulted, &GroupInput::name),
        field("athleteIds", Presence::required, &GroupInput::athlete_ids),
    };
    return json_read::record(v, "GroupInput", fields);
}

Outcome<SponsorInput> Reader<SponsorInput>::read(const nlohmann::json& v) {
    static const std::vector<FieldRule<SponsorInput>> fields{
        field("name", Presence::required, &SponsorInput::name),
        field("amount", Presence::required, &SponsorInput::amount),
    };
    return json_read::record(v, "SponsorInput", fields);
}

Outcome<GateScoreInput> Reader<GateScoreInput>::read(const nlohmann::json& v) {
    static const std::vector<FieldRule<GateScoreInput>> fields{
        field("gateNumber", Presence::required, &GateScoreInput::gate_number),
        field("course", Presence::required, &GateScoreInput::course),
        field("strokes", Presence::required, &GateScoreInput::strokes),
    };
    return json_read::record(v, "GateScoreInput", fields);
}

Outcome<PrizeInput> Reader<PrizeInput>::read(const nlohmann::json& v) {
    // gates and sheet are defaulted and come last, so an array of six values is complete. Five are
    // too few, because recipient is merely optional.
    static const std::vector<FieldRule<PrizeInput>> fields{
        field("name", Presence::required, &PrizeInput::name),
        field("amount", Presence::required, &PrizeInput::amount),
        field("source", Presence::required, &PrizeInput::source),
        field("rankGroup", Presence::optional, &PrizeInput::rank_group),
        field("rank", Presence::optional, &PrizeInput::rank),
        field("recipient", Presence::optional, &PrizeInput::recipient),
        field("gates", Presence::defaulted, &PrizeInput::gates),
        field("sheet", Presence::defaulted, &PrizeInput::sheet),
    };
    return json_read::record(v, "PrizeInput", fields);
}

Outcome<PrizeBucketInput> Reader<PrizeBucketInput>::read(const nlohmann::json& v) {
    // percentage is a double and takes whole numbers too; the two flags take only true or false.
    static const std::vector<FieldRule<PrizeBucketInput>> fields{
        field("label", Presence::required, &PrizeBucketInput::label),
        field("percentage", Presence::required, &PrizeBucketInput::percentage),
        field("editable", Presence::required, &PrizeBucketInput::editable),
        field("removable", Presence::required, &PrizeBucketInput::removable),
    };
    return json_read::record(v, "PrizeBucketInput", fields);
}

Outcome<ExportSheet> Reader<ExportSheet>::read(const nlohmann::json& v) {
    // A cell may be any JSON value, but each row must be an array.
    static const std::vector<FieldRule<ExportSheet>> fields{
        field("name", Presence::required, &ExportSheet::name),
        field("title", Presence::required, &ExportSheet::title),
        field("headers", Presence::required, &ExportSheet::headers),
        field("rows", Presence::required, &ExportSheet::rows),
    };
    return json_read::record(v, "ExportSheet", fields);
}

}  // namespace tallyrook
