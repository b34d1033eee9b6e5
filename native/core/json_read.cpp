/*
 * Turns call text into a JSON tree of bounded nesting and reads single values out of a decoded
 * tree without converting between text, numbers and booleans. parse_call_json drives the library's
 * event parser through DepthLimitedBuilder, which counts open containers and ends the parse at the
 * limit. The json_read functions then give either the C++ value or a Failure worded by describe
 * and the message builders; the Reader templates in the header call them.
 */
#include "core/json_read.h"

#include <charconv>
#include <limits>

#include "core/call_texts.h"

namespace tallyrook {

namespace {

using json = nlohmann::json;

// nlohmann's own tree builder, stopped at the first array or object that opens beyond the
// limit. The parser keeps its own state on the heap; what recurses is the finished tree (its
// copy, comparison and writing), so nothing deeper than the limit may be built.
class DepthLimitedBuilder {
  public:
    // The false turns off the library's exceptions, so a syntax error ends the parse with false
    // instead of a throw.
    explicit DepthLimitedBuilder(json& out) : builder_(out, false) {}

    bool null() { return builder_.null(); }
    bool boolean(bool v) { return builder_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return builder_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return builder_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return builder_.number_float(v, s); }
    bool string(json::string_t& v) { return builder_.string(v); }
    bool binary(json::binary_t& v) { return builder_.binary(v); }
    bool start_object(std::size_t n) { return enter() && builder_.start_object(n); }
    bool key(json::string_t& k) { return builder_.key(k); }
    bool end_object() {
        // Undoes enter, so depth_ counts containers open now, not containers met: [[],[]] never
        // goes above 2.
        --depth_;
        return builder_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && builder_.start_array(n); }
    bool end_array() {
        --depth_;
        return builder_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const json::exception& e) {
        return builder_.parse_error(position, token, e);
    }

    bool too_deep() const { return too_deep_; }

  private:
    // Counts a container before it is built: the 129th open one sets too_deep_ and never reaches
    // builder_. The false returned stops the parser at once, so no later container can clear the
    // flag.
    bool enter() {
        too_deep_ = ++depth_ > kMaxJsonDepth;
        return !too_deep_;
    }
    nlohmann::detail::json_sax_dom_parser<json> builder_;
    int depth_ = 0;
    bool too_deep_ = false;
};

}  // namespace

Outcome<json> parse_call_json(std::string_view text) {
    json out;
    DepthLimitedBuilder builder(out);
    if (json::sax_parse(text, &builder)) return out;
    if (builder.too_deep()) return fail(json_too_deep_text());
    // out may hold a half-built tree here, so a fresh discarded value goes back instead. It is a
    // successful Outcome, and callers must test is_discarded as well as ok.
    return json(json::value_t::discarded);
}

}  // namespace tallyrook

namespace tallyrook::json_read {

std::string format_real(double value) {
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string text(buf, ec == std::errc() ? end : buf);
    // 20 is printed as "20" and gains ".0", while 2.5 already has its point. The letters n and i
    // mark nan and inf, which get no suffix.
    if (text.find('.') == std::string::npos && text.find_first_of("ni") == std::string::npos) text += ".0";
    return text;
}

std::string describe(const nlohmann::json& value) {
    using T = nlohmann::json::value_t;
    switch (value.type()) {
        case T::null:
            return "null";
        case T::boolean:
            return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
        case T::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case T::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case T::number_float:
            return "floating point `" + format_real(value.get<double>()) + "`";
        case T::string:
            // dump adds the quotes and escapes; the replace handler keeps ill-formed UTF-8 from
            // throwing while a message is being built.
            return "string " + nlohmann::json(value.get_ref<const std::string&>())
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        case T::array:
        case T::binary:
            return "sequence";
        case T::object:
            return "map";
        case T::discarded:
            break;
    }
    return "unknown";
}

std::string invalid_type(const nlohmann::json& found, std::string_view wanted) {
    return "invalid type: " + describe(found) + ", expected " + std::string(wanted);
}

std::string invalid_length(std::size_t count, std::string_view expected) {
    return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

Outcome<std::string> text(const nlohmann::json& value) {
    if (!value.is_string()) return fail(invalid_type(value, "a string"));
    return value.get<std::string>();
}

Outcome<std::int64_t> integer(const nlohmann::json& value) {
    // The library counts unsigned values as integers too, and its parser stores 5 as unsigned and
    // -7 as signed, so the two kinds are told apart first.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more would turn negative in the cast, so it is
        // refused as "invalid value", the kind being right and the range wrong.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
        return fail("invalid value: " + describe(value) + ", expected i64");
    }
    return fail(invalid_type(value, "i64"));
}

Outcome<double> real(const nlohmann::json& value) {
    // Integers are taken as well, so 20 reads as 20.0; beyond 2^53 the conversion may round.
    if (value.is_number()) return value.get<double>();
    return fail(invalid_type(value, "f64"));
}

Outcome<bool> boolean(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return fail(invalid_type(value, "a boolean"));
}

}  // namespace tallyrook::json_read
