#include "core/json_writer.h"

#include <charconv>
#include <cmath>

#include "core/text.h"

namespace tallyrook {

using ojson = nlohmann::ordered_json;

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

}  // namespace tallyrook
