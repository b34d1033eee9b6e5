#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/outcome.h"

namespace tallyrook {

// Strict readers for values that arrive from the page. Each gives the value or one message
// shaped "invalid type: <found>, expected <wanted>" (and the other shapes below); the bridge
// puts that message into its argument failure text.
// The deepest nesting of arrays and objects that any JSON from outside may have.
inline constexpr int kMaxJsonDepth = 128;

// A call's JSON text as a tree. Nesting deeper than kMaxJsonDepth fails with json_too_deep_text;
// text that is not JSON gives a discarded value.
Outcome<nlohmann::json> parse_call_json(std::string_view text);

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

// How a record field is settled when its key (object form) or its position (array form) is
// left out.
enum class Presence {
    required,  // object form: "missing field"; array form: "invalid length"
    optional,  // object form: may be left out (none); array form: the position must be there, null allowed
    defaulted  // may be left out in both forms; the record keeps the value it was built with
};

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

namespace json_read {

// One field of a record read from a decoded JSON value.
template <class R>
struct FieldRule {
    std::string_view key;
    Presence presence;
    std::function<Outcome<void>(const nlohmann::json&, R&)> read;
};

// A field stored in `member`, read with the reader of the member's type.
template <class R, class T>
FieldRule<R> field(std::string_view key, Presence presence, T R::*member) {
    return {key, presence, [member](const nlohmann::json& v, R& record) -> Outcome<void> {
                auto value = Reader<T>::read(v);
                if (!value) return value.failure();
                record.*member = std::move(value).value();
                return {};
            }};
}

// A record in object form (keys visited in the decoded object's byte order, unknown keys
// skipped unread, fields not met settled in declaration order) or in array form (values by
// position). Any other value fails as "invalid type" naming "struct <name>". The record
// starts as R{}, which holds the defaults of its defaulted fields.
template <class R>
Outcome<R> record(const nlohmann::json& v, std::string_view name, const std::vector<FieldRule<R>>& fields) {
    R out{};
    if (v.is_object()) {
        std::vector<bool> seen(fields.size(), false);
        for (const auto& [key, value] : v.items()) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].key != key) continue;
                if (seen[i]) return fail(duplicate_field(key));
                seen[i] = true;
                if (auto r = fields[i].read(value, out); !r) return r.failure();
                break;
            }
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (!seen[i] && fields[i].presence == Presence::required) return fail(missing_field(fields[i].key));
        return out;
    }
    if (v.is_array()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < v.size()) {
                if (auto r = fields[i].read(v[i], out); !r) return r.failure();
            } else if (fields[i].presence != Presence::defaulted) {
                return fail(invalid_length(
                    i, "struct " + std::string(name) + " with " + std::to_string(fields.size()) + " elements"));
            }
        }
        if (v.size() > fields.size()) return fail(invalid_length(v.size(), "fewer elements in array"));
        return out;
    }
    return fail(invalid_type(v, "struct " + std::string(name)));
}

}  // namespace json_read

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace tallyrook
