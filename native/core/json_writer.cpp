/*
 * Produces JSON text by appending to a string the caller owns. Each value writer first calls
 * before_item, which uses the stack of open containers and the after_key_ flag to decide on comma,
 * line break and indentation. write_tree walks a generic JSON tree and drives the same public
 * writer calls that records use, so both share one layout. Calls must nest properly: a name is
 * followed by exactly one value, and an end call needs an open container.
 */
#include "core/json_writer.h"

#include <charconv>
#include <cmath>

#include "core/text.h"

namespace tallyrook {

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
    // Scientific form gives the shortest digits and the exponent separately, so the layout can be
    // chosen below: 4096.4 arrives as 4.0964e+03 and leaves digits "40964" and exponent 3.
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
    // from_chars accepts a minus sign but not a plus.
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // position of the decimal point after the first digit
    constexpr int min_exp = -4, max_exp = 15;
    // Whole values: 20 has digits "2" with k = 1 and n = 2, so one zero is added and the result is
    // 20.0. Zero has k = n = 1 and gives 0.0.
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
        // The exponent has at least two digits, as in 1e-05 and 1e+15.
        if (shown < 10) out += '0';
        out += std::to_string(shown);
    }
}

}  // namespace

void JsonWriter::before_item() {
    // key or any_key has already written the separator for this member, so its value follows
    // directly and clears the flag.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    // With no container open this is the outermost value, which takes no separator.
    if (filled_.empty()) return;
    if (filled_.back()) out_ += ',';
    filled_.back() = 1;
    if (indent_ >= 0) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent_) * filled_.size(), ' ');
    }
}

void JsonWriter::open(char bracket) {
    // Runs before the push, so the new container counts as an item of its parent and is indented
    // at the parent's level.
    before_item();
    out_ += bracket;
    filled_.push_back(0);
}

void JsonWriter::close(char bracket) {
    bool filled = filled_.back();
    // Popped before the indentation is measured, so the closing bracket lines up with the line
    // that opened the container. An empty one skips the line break and stays "[]" or "{}".
    filled_.pop_back();
    if (filled && indent_ >= 0) {
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent_) * filled_.size(), ' ');
    }
    out_ += bracket;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    before_item();
    out_ += '"';
    // No escaping here: the name must hold no quote, backslash or control character.
    out_ += name;
    out_ += indent_ >= 0 ? "\": " : "\":";
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::any_key(std::string_view name) {
    before_item();
    // Well-formed names skip the repaired copy.
    if (is_utf8(name))
        escaped(name);
    else
        escaped(utf8_lossy(name));
    out_ += indent_ >= 0 ? ": " : ":";
    after_key_ = true;
    return *this;
}

void JsonWriter::text(std::string_view well_formed) {
    before_item();
    escaped(well_formed);
}

void JsonWriter::any_text(std::string_view bytes) {
    // before_item is left to text(); calling it here too would write a second separator.
    if (is_utf8(bytes)) return text(bytes);
    text(utf8_lossy(bytes));
}

void JsonWriter::integer(std::int64_t value) {
    before_item();
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out_.append(buf, end);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
    before_item();
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out_.append(buf, end);
}

void JsonWriter::real(double value) {
    before_item();
    write_real(out_, value);
}

void JsonWriter::boolean(bool value) {
    before_item();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    before_item();
    out_ += "null";
}

// Escapes only the quote, the backslash and the controls; everything else is written as its
// UTF-8 bytes.
void JsonWriter::escaped(std::string_view text) {
    std::string& out = out_;
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Finds the longest stretch that needs no escape and appends it in one go. The cast
        // matters where char is signed: bytes of 0x80 and above would otherwise compare as below
        // 0x20.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 && text[run] != '"' &&
               text[run] != '\\')
            ++run;
        out.append(text, i, run - i);
        if (run == text.size()) break;
        // Moves to the byte that ended the run; the loop's increment then steps past it once it is
        // escaped.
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

namespace {

// One body serves both tree types, and members come in the tree's own order: insertion order for
// ordered_json, sorted keys for json. It recurses once per nesting level, so the depth of the tree
// sets the stack use.
template <class Json>
void write_tree(JsonWriter& w, const Json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
        case T::null:
        case T::discarded:
            return w.null();
        case T::boolean:
            return w.boolean(v.template get<bool>());
        case T::number_integer:
            return w.integer(v.template get<std::int64_t>());
        case T::number_unsigned:
            return w.unsigned_integer(v.template get<std::uint64_t>());
        case T::number_float:
            return w.real(v.template get<double>());
        case T::string:
            // A tree's strings may not have been checked as UTF-8, hence any_text here and any_key
            // for names.
            return w.any_text(v.template get_ref<const std::string&>());
        case T::array:
            w.begin_array();
            for (const auto& element : v) write_tree(w, element);
            return w.end_array();
        case T::object:
            w.begin_object();
            for (const auto& [key, member] : v.items()) {
                w.any_key(key);
                write_tree(w, member);
            }
            return w.end_object();
        // JSON has no form for binary data, so the value becomes null and the member stays in
        // place.
        case T::binary:
            return w.null();
    }
}

template <class Json>
std::string tree_text(const Json& value, int indent) {
    std::string out;
    JsonWriter w(out, indent);
    write_tree(w, value);
    return out;
}

}  // namespace

// These write into a writer already in use, so a tree inside a record continues its commas and
// indentation.
void write_json(JsonWriter& w, const nlohmann::ordered_json& v) { write_tree(w, v); }
void write_json(JsonWriter& w, const nlohmann::json& v) { write_tree(w, v); }

// An indent of -1 selects the compact form: {"a":[1]} has no spaces or line breaks, while an
// indent of 2 puts "a" and 1 on lines of their own.
std::string compact_json(const nlohmann::ordered_json& value) { return tree_text(value, -1); }
std::string pretty_json(const nlohmann::ordered_json& value) { return tree_text(value, 2); }
std::string pretty_json(const nlohmann::json& value) { return tree_text(value, 2); }

}  // namespace tallyrook
