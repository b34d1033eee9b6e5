#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyrook {

// Writes JSON text straight into one string, compact or laid out with `indent` spaces per level
// (one member per line, "[]" and "{}" for empty containers, no line break after the last
// bracket). Reals are written in their shortest round-trip form with ".0" on whole values; a
// value that is not finite is written as null.
//
// Texts are checked once, where they enter the program (the column readers of the store, the
// argument reader): text() takes well-formed UTF-8 and only escapes the quote, the backslash
// and the controls. any_text() is for text of unknown origin: ill-formed bytes become U+FFFD.
class JsonWriter {
  public:
    explicit JsonWriter(std::string& out, int indent = -1) : out_(out), indent_(indent) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // The name of the next member: a name of our own, written as it is.
    JsonWriter& key(std::string_view name);
    // A member: its name, then its value by the value's writer.
    template <class T>
    JsonWriter& member(std::string_view name, const T& value);
    // A member name of unknown origin.
    JsonWriter& any_key(std::string_view name);

    void text(std::string_view well_formed);
    void any_text(std::string_view bytes);
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void real(double value);
    void boolean(bool value);
    void null();

  private:
    void open(char bracket);
    void close(char bracket);
    // The separator before a value or a member: a comma after an earlier one, a line break
    // and the indentation in the laid-out form.
    void before_item();
    void escaped(std::string_view well_formed);

    std::string& out_;
    int indent_;
    std::vector<char> filled_;  // per open container: whether it has an item yet (0 or 1)
    bool after_key_ = false;
};

// An answer already written as JSON text, as a long list is written row by row while its rows
// are read; the reply is this text as it is.
struct JsonText {
    std::string text;
};

// The writers of plain values; records add theirs (write_json(JsonWriter&, const Record&)).
inline void write_json(JsonWriter& w, const std::string& v) { w.text(v); }
inline void write_json(JsonWriter& w, std::int64_t v) { w.integer(v); }
inline void write_json(JsonWriter& w, std::uint64_t v) { w.unsigned_integer(v); }
inline void write_json(JsonWriter& w, double v) { w.real(v); }
inline void write_json(JsonWriter& w, bool v) { w.boolean(v); }
void write_json(JsonWriter& w, const nlohmann::ordered_json& v);
void write_json(JsonWriter& w, const nlohmann::json& v);

// Whether values of T have a writer.
template <class T>
concept JsonWritable = requires(JsonWriter& w, const T& v) {
    write_json(w, v);
};

template <JsonWritable T>
void write_json(JsonWriter& w, const std::optional<T>& v) {
    if (v)
        write_json(w, *v);
    else
        w.null();
}

template <JsonWritable T>
void write_json(JsonWriter& w, const std::vector<T>& list) {
    w.begin_array();
    for (const auto& item : list) write_json(w, item);
    w.end_array();
}

template <class T>
JsonWriter& JsonWriter::member(std::string_view name, const T& value) {
    key(name);
    write_json(*this, value);
    return *this;
}

// A value as compact JSON text.
template <class T>
std::string to_json_text(const T& value) {
    std::string out;
    JsonWriter w(out);
    write_json(w, value);
    return out;
}

// A value as compact JSON text, texts of unknown origin checked.
std::string compact_json(const nlohmann::ordered_json& value);
// The same value laid out with two spaces per level.
std::string pretty_json(const nlohmann::ordered_json& value);
// A generic value in the same layout; its object keys come sorted by bytes.
std::string pretty_json(const nlohmann::json& value);

}  // namespace tallyrook
