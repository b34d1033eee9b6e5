#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/outcome.h"

namespace tallyrook {

// Strict readers for values that arrive from the page. Each gives the value or one message
// shaped "invalid type: <found>, expected <wanted>" (and the other shapes below); the bridge
// puts that message into its argument failure text.
namespace json_read {

// How a found value is described in a message: null, boolean `true`, integer `5`,
// floating point `2.5`, string "x", sequence, map.
std::string describe(const nlohmann::json& value);

std::string invalid_type(const nlohmann::json& found, std::string_view wanted);
std::string invalid_length(std::size_t count, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

// A real in its shortest round-trip form, never with an exponent, with ".0" on whole values.
std::string format_real(double value);

Outcome<std::string> text(const nlohmann::json& value);
Outcome<std::int64_t> integer(const nlohmann::json& value);
Outcome<double> real(const nlohmann::json& value);
Outcome<bool> boolean(const nlohmann::json& value);

}  // namespace json_read

// Reader<T>::read(json) -> Outcome<T>. Records add their own specialisations.
template <class T>
struct Reader;

template <>
struct Reader<std::string> {
    static Outcome<std::string> read(const nlohmann::json& v) { return json_read::text(v); }
};
template <>
struct Reader<std::int64_t> {
    static Outcome<std::int64_t> read(const nlohmann::json& v) { return json_read::integer(v); }
};
template <>
struct Reader<double> {
    static Outcome<double> read(const nlohmann::json& v) { return json_read::real(v); }
};
template <>
struct Reader<bool> {
    static Outcome<bool> read(const nlohmann::json& v) { return json_read::boolean(v); }
};
// A value taken whole, whatever its kind (spreadsheet cells).
template <>
struct Reader<nlohmann::json> {
    static Outcome<nlohmann::json> read(const nlohmann::json& v) { return v; }
};

template <class T>
struct Reader<std::optional<T>> {
    static Outcome<std::optional<T>> read(const nlohmann::json& v) {
        if (v.is_null()) return std::optional<T>{};
        auto inner = Reader<T>::read(v);
        if (!inner) return inner.failure();
        return std::optional<T>(std::move(inner).value());
    }
};

// A list: a JSON array read element by element; the first bad element fails the whole list.
template <class T>
struct Reader<std::vector<T>> {
    static Outcome<std::vector<T>> read(const nlohmann::json& v) {
        if (!v.is_array()) return fail(json_read::invalid_type(v, "a sequence"));
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& element : v) {
            auto item = Reader<T>::read(element);
            if (!item) return item.failure();
            out.push_back(std::move(item).value());
        }
        return out;
    }
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace tallyrook
