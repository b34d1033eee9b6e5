#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_read.h"
#include "core/outcome.h"

namespace tallyrook::json_text {

// A strict reader of JSON text that reads typed values straight from the text, in text order,
// so the first fault met is the one reported. Every message ends with " at line L column C":
// L counts from 1; C is the count of bytes on that line up to and including the byte where
// the fault was found (0 for a fault at the very start of an empty text).
//
// Values are read by the same rules as command arguments: an integer refuses a fraction or
// an exponent (3.0, 1e2) and values outside the signed 64-bit range, a real takes any number,
// a text only a string, a boolean only true or false.

class Reader;

using json_read::Presence;

template <class R>
struct Field {
    std::string_view key;
    Presence presence;
    std::function<void(Reader&, R&)> read;

    static Field required(std::string_view key, std::function<void(Reader&, R&)> read) {
        return {key, Presence::required, std::move(read)};
    }
    static Field optional(std::string_view key, std::function<void(Reader&, R&)> read) {
        return {key, Presence::optional, std::move(read)};
    }
    static Field defaulted(std::string_view key, std::function<void(Reader&, R&)> read) {
        return {key, Presence::defaulted, std::move(read)};
    }
};

// A record's name (as in "struct AppConfig") and its fields in declaration order, which is
// also the order of its positional (array) form.
template <class R>
struct RecordShape {
    std::string_view name;
    std::vector<Field<R>> fields;
};

// Thrown inside a read and caught by read_document, which turns it into a failure value.
struct Fault {
    std::string text;
};

class Reader {
  public:
    // Arrays and objects may nest `max_depth` levels deep (the outermost is level 1); one
    // level more fails with "recursion limit exceeded".
    explicit Reader(std::string_view text, int max_depth = 128) : text_(text), max_depth_(max_depth) {}

    std::int64_t i64();
    // A whole number from 0 to 2^64 - 1, written without fraction or exponent.
    std::uint64_t u64();
    double f64();
    bool boolean();
    std::string string();
    std::optional<std::int64_t> optional_i64();
    std::optional<double> optional_f64();
    std::optional<bool> optional_boolean();
    std::optional<std::string> optional_string();

    template <class T>
    std::vector<T> list(const std::function<void(Reader&, T&)>& element) {
        auto c = peek_after_whitespace();
        if (!c) fail_at_peek("EOF while parsing a value");
        if (*c != '[') invalid_type("a sequence");
        enter();
        bool first = true;
        std::vector<T> out;
        while (next_element(first)) {
            T item{};
            element(*this, item);
            out.push_back(std::move(item));
        }
        end_list();
        leave();
        return out;
    }
    std::vector<std::string> string_list();
    std::vector<double> f64_list();

    // A record in object form (keys by name, unknown keys skipped with their values) or in
    // array form (values by position).
    template <class R>
    void record(const RecordShape<R>& shape, R& out) {
        auto c = peek_after_whitespace();
        if (!c) fail_at_peek("EOF while parsing a value");
        if (*c == '{') {
            enter();
            std::vector<bool> seen(shape.fields.size(), false);
            bool first = true;
            while (auto key = next_key(first)) {
                std::size_t i = 0;
                while (i < shape.fields.size() && shape.fields[i].key != *key) ++i;
                if (i < shape.fields.size()) {
                    if (seen[i]) fail_at_position(json_read::duplicate_field(*key));
                    seen[i] = true;
                    object_colon();
                    shape.fields[i].read(*this, out);
                } else {
                    object_colon();
                    skip();
                }
            }
            for (std::size_t i = 0; i < shape.fields.size(); ++i)
                if (!seen[i] && shape.fields[i].presence == Presence::required)
                    fail_at_position(json_read::missing_field(shape.fields[i].key));
            end_object();
            leave();
        } else if (*c == '[') {
            enter();
            bool first = true;
            for (std::size_t i = 0; i < shape.fields.size(); ++i) {
                if (next_element(first)) {
                    shape.fields[i].read(*this, out);
                } else if (shape.fields[i].presence != Presence::defaulted) {
                    fail_at_position(json_read::invalid_length(i, "struct " + std::string(shape.name) + " with " +
                                                                      std::to_string(shape.fields.size()) +
                                                                      " elements"));
                }
            }
            end_list();
            leave();
        } else {
            invalid_type("struct " + std::string(shape.name));
        }
    }

    // An object whose keys are data: `entry` reads the value of each key, in text order; a key
    // given twice is read twice.
    void entries(const std::function<void(Reader&, std::string key)>& entry);

    // Any well-formed value as a generic tree; a key repeated in an object keeps its last value.
    nlohmann::json any();
    // Any well-formed value, discarded.
    void skip();
    // Only white space may follow the value.
    void end();

  private:
    std::optional<unsigned char> peek_after_whitespace();
    std::optional<unsigned char> peek() const;
    void eat() { ++pos_; }
    [[noreturn]] void fail_at_position(const std::string& message) const;
    [[noreturn]] void fail_at_peek(const std::string& message) const;
    [[noreturn]] void fail_at(std::size_t index, const std::string& message) const;
    // Reads the value that is there only to name it in "invalid type: <found>, expected <wanted>".
    [[noreturn]] void invalid_type(const std::string& wanted);

    // Eats the opening bracket or brace and counts the nesting.
    void enter();
    void leave() { --depth_; }
    bool next_element(bool& first);
    void end_list();
    std::optional<std::string> next_key(bool& first);
    void object_colon();
    void end_object();

    struct Number {
        enum Kind { signed_integer, unsigned_integer, real } kind;
        std::int64_t i = 0;
        std::uint64_t u = 0;
        double d = 0;
    };
    Number number();
    // The string after its opening quote, unescaped.
    std::string string_body();
    void ident(std::string_view rest);
    std::uint16_t hex4();

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int max_depth_;
};

// Runs `body` on a reader of the whole text, then requires that only white space follows.
template <class F>
auto read_document(Reader in, F&& body) -> Outcome<decltype(body(std::declval<Reader&>()))> {
    try {
        auto value = body(in);
        in.end();
        return value;
    } catch (const Fault& fault) {
        return fail(fault.text);
    }
}
template <class F>
auto read_document(std::string_view text, F&& body) {
    return read_document(Reader(text), std::forward<F>(body));
}

// The whole text as a generic JSON value (objects keep their keys sorted by bytes).
Outcome<nlohmann::json> parse_generic(std::string_view text);

}  // namespace tallyrook::json_text
