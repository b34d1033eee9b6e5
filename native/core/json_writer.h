#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tallyrook {

// A value as the JSON text of a reply: compact, UTF-8 unescaped, a non-finite real as null.
std::string compact_json(const nlohmann::ordered_json& value);
// The same value laid out with two spaces per level, one member per line, "[]" and "{}" for
// empty containers, no line break after the last bracket.
std::string pretty_json(const nlohmann::ordered_json& value);
// A generic value in the same layout; its object keys come sorted by bytes.
std::string pretty_json(const nlohmann::json& value);

}  // namespace tallyrook
