#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "model/config.h"

namespace tallyrook {

// The records that commands take as lists. Each is read from a decoded JSON value in object
// form (keys in byte order, unknown keys skipped) or in array form (values in the order of the
// fields below); a field's default here is what an absent key stands for.

struct NewAthlete {
    std::string name;
    std::int64_t age = 0;
    std::string sex;
    std::string province;
    std::string match_type;
};

struct GroupInput {
    std::string start_course;
    std::int64_t start_gate = 1;
    std::optional<std::string> sex;
    std::optional<std::string> age_division;
    std::optional<std::string> name;
    std::vector<std::string> athlete_ids;
};

struct SponsorInput {
    std::string name;
    std::int64_t amount = 0;
};

struct GateScoreInput {
    std::int64_t gate_number = 0;
    std::string course;
    std::int64_t strokes = 0;
};

struct PrizeInput {
    std::string name;
    std::int64_t amount = 0;
    std::string source;
    std::optional<std::string> rank_group;
    std::optional<std::int64_t> rank;
    std::optional<std::string> recipient;
    std::optional<std::string> gates;
    std::optional<std::string> sheet;
};

struct PrizeBucketInput {
    std::string label;
    double percentage = 0;
    bool editable = false;
    bool removable = false;
};

// One sheet to export. Rows may differ in length; cells are held as they came.
struct ExportSheet {
    std::string name;
    std::vector<std::string> title;
    std::vector<std::string> headers;
    std::vector<std::vector<nlohmann::json>> rows;
};

template <>
struct Reader<NewAthlete> {
    static Outcome<NewAthlete> read(const nlohmann::json& v);
};
template <>
struct Reader<GroupInput> {
    static Outcome<GroupInput> read(const nlohmann::json& v);
};
template <>
struct Reader<SponsorInput> {
    static Outcome<SponsorInput> read(const nlohmann::json& v);
};
template <>
struct Reader<GateScoreInput> {
    static Outcome<GateScoreInput> read(const nlohmann::json& v);
};
template <>
struct Reader<PrizeInput> {
    static Outcome<PrizeInput> read(const nlohmann::json& v);
};
template <>
struct Reader<PrizeBucketInput> {
    static Outcome<PrizeBucketInput> read(const nlohmann::json& v);
};
template <>
struct Reader<ExportSheet> {
    static Outcome<ExportSheet> read(const nlohmann::json& v);
};

}  // namespace tallyrook
