/*
 * Reads JSON text into typed values in one forward pass, building a generic value tree only where
 * any() is used. The readers share one cursor, pos_: a typed reader skips whitespace, picks its
 * path from the next byte, then consumes its token. Lists and objects follow a fixed order of
 * calls: next_element or next_key until it reports the end, then end_list or end_object to consume
 * the closing bracket, with enter and leave around them to keep the depth count. Bad input throws
 * a Fault that carries line and column, so a reader either returns a complete value or does not
 * return.
 */
#include "model/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tallyrook::json_text {

namespace {

bool is_whitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Encodes one code point as one to four bytes; 0xE9, for example, becomes C3 A9. Surrogate halves
// must not get here, because they would be encoded as three-byte sequences that are not valid
// UTF-8. string_body pairs or refuses them first.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Finds line and column by rescanning the text from the start, so the cursor needs no line
// tracking and the cost falls only on failing input. The index counts bytes consumed, which makes
// the column the 1-based number of the last of those bytes; columns count bytes, not characters.
void Reader::fail_at(std::size_t index, const std::string& message) const {
    std::size_t start_of_line = 0;
    std::size_t line = 1;
    for (std::size_t k = 0; k < index; ++k) {
        if (text_[k] == '\n') {
            ++line;
            start_of_line = k + 1;
        }
    }
    throw Fault{message + " at line " + std::to_string(line) + " column " + std::to_string(index - start_of_line)};
}

// Points at the last byte already consumed, so callers eat the offending byte before they report
// it.
void Reader::fail_at_position(const std::string& message) const { fail_at(pos_, message); }

// Points at the next unread byte, held to the text size at the end of input. For "[1,]" the comma
// is consumed, pos_ is 3, and the trailing comma is reported at column 4, the bracket.
void Reader::fail_at_peek(const std::string& message) const { fail_at(std::min(text_.size(), pos_ + 1), message); }

// An empty result means end of input, which keeps it apart from a zero byte in the text. Bytes
// come back unsigned, so those from 0x80 up do not turn negative in the range tests.
std::optional<unsigned char> Reader::peek() const {
    if (pos_ >= text_.size()) return std::nullopt;
    return static_cast<unsigned char>(text_[pos_]);
}

// Moves the cursor past the whitespace for good, so a later fail_at_peek points at the token and
// not at the gap before it.
std::optional<unsigned char> Reader::peek_after_whitespace() {
    while (pos_ < text_.size() && is_whitespace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return peek();
}

// The depth is checked before the bracket is eaten, so the fault points at the bracket that went
// too deep. Exactly max_depth_ levels are accepted. Each successful call needs a leave() once the
// closing bracket is consumed, or sibling containers would add to the depth.
void Reader::enter() {
    if (++depth_ > max_depth_) fail_at_peek("recursion limit exceeded");
    eat();
}

// Expects the first letter to be consumed already and checks the remaining ones. Each byte is
// eaten before it is compared, so the reported column is that of the mismatch.
void Reader::ident(std::string_view rest) {
    for (char expected : rest) {
        auto c = peek();
        if (!c) fail_at_position("EOF while parsing a value");
        eat();
        if (*c != static_cast<unsigned char>(expected)) fail_at_position("expected ident");
    }
}

// Checks the JSON grammar by hand first, then converts the accepted slice. The result is a signed
// integer where the value fits, an unsigned one above that range, and a real for the rest.
Reader::Number Reader::number() {
    std::size_t start = pos_;
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        eat();
    }
    auto first = peek();
    if (!first) fail_at_position("EOF while parsing a value");
    if (!is_digit(*first)) {
        eat();
        fail_at_position("invalid number");
    }
    eat();
    if (*first == '0') {
        // A leading zero must stand alone: "0" and "0.5" pass, "01" is refused at column 2.
        if (auto c = peek(); c && is_digit(*c)) fail_at_peek("invalid number");
    } else {
        while (auto c = peek()) {
            if (!is_digit(*c)) break;
            eat();
        }
    }
    bool is_real = false;
    if (peek() == '.') {
        is_real = true;
        eat();
        auto c = peek();
        if (!c) fail_at_peek("EOF while parsing a value");
        if (!is_digit(*c)) fail_at_peek("invalid number");
        while ((c = peek()) && is_digit(*c)) eat();
    }
    // A fraction or an exponent makes the literal a real even when its value is whole, so 1e2 is
    // not an integer.
    if (auto e = peek(); e == 'e' || e == 'E') {
        is_real = true;
        eat();
        if (auto s = peek(); s == '+' || s == '-') eat();
        auto c = peek();
        if (!c) fail_at_peek("EOF while parsing a value");
        if (!is_digit(*c)) fail_at_peek("invalid number");
        while ((c = peek()) && is_digit(*c)) eat();
    }
    std::string_view literal = text_.substr(start, pos_ - start);
    Number n{Number::real};
    if (!is_real) {
        std::string_view digits = negative ? literal.substr(1) : literal;
        std::uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            // The limit is 9223372036854775807. That value stays signed, while 9223372036854775808
            // becomes unsigned.
            constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            if (!negative) {
                if (magnitude <= limit) {
                    n.kind = Number::signed_integer;
                    n.i = static_cast<std::int64_t>(magnitude);
                } else {
                    n.kind = Number::unsigned_integer;
                    n.u = magnitude;
                }
                return n;
            }
            if (magnitude <= limit + 1) {
                n.kind = Number::signed_integer;
                // The lowest signed value has a magnitude one above the limit, which cannot be
                // held as a positive signed number and then negated, so it is given directly.
                n.i = magnitude == limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
                return n;
            }
        }
        // Beyond the 64-bit range: read as a real, like a number with a fraction.
    }
    // Converts the whole literal, sign included. On an out-of-range result from_chars leaves n.d
    // unset, so the branch below has to assign it or fail.
    auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), n.d);
    if (ec == std::errc::result_out_of_range) {
        // A magnitude too small for a real reads as zero; one too large is refused.
        auto e = literal.find_first_of("eE");
        // The sign of the exponent tells the two cases apart: 1e-400 becomes zero, 1e400 is
        // refused.
        bool underflow = e != std::string_view::npos && e + 1 < literal.size() && literal[e + 1] == '-';
        if (!underflow) fail_at_position("number out of range");
        n.d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || end != literal.data() + literal.size() || !std::isfinite(n.d)) {
        fail_at_position("number out of range");
    }
    return n;
}

std::uint16_t Reader::hex4() {
    std::uint16_t value = 0;
    for (int k = 0; k < 4; ++k) {
        auto c = peek();
        if (!c) fail_at_position("EOF while parsing a string");
        eat();
        int digit;
        if (*c >= '0' && *c <= '9')
            digit = *c - '0';
        else if (*c >= 'a' && *c <= 'f')
            digit = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F')
            digit = *c - 'A' + 10;
        else
            fail_at_position("invalid escape");
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

// Expects the opening quote to be consumed and consumes the closing one. Stretches without quotes,
// escapes or control bytes are appended in one piece, and bytes from 0x80 up are copied as they
// stand.
std::string Reader::string_body() {
    std::string out;
    while (true) {
        std::size_t run = pos_;
        while (run < text_.size()) {
            auto c = static_cast<unsigned char>(text_[run]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++run;
        }
        out.append(text_.substr(pos_, run - pos_));
        pos_ = run;
        auto c = peek();
        if (!c) fail_at_position("EOF while parsing a string");
        eat();
        if (*c == '"') return out;
        // The run stops only at a quote, a backslash or a control byte, so what passes this check
        // is a backslash and an escape follows.
        if (*c < 0x20) fail_at_position("control character (\\u0000-\\u001F) found while parsing a string");
        auto e = peek();
        if (!e) fail_at_position("EOF while parsing a string");
        eat();
        switch (*e) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '/':
                out.push_back('/');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                std::uint32_t cp = hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail_at_position("lone leading surrogate in hex escape");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // An empty peek also differs from the backslash, so input that ends after the
                    // first half of a pair fails here too.
                    if (peek() != '\\') fail_at_position("unexpected end of hex escape");
                    eat();
                    if (peek() != 'u') fail_at_position("unexpected end of hex escape");
                    eat();
                    std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail_at_position("lone leading surrogate in hex escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default:
                fail_at_position("invalid escape");
        }
    }
}

// Does not return: every path ends in a fault. A scalar is read in full so that the message can
// quote it; `true` where i64 is wanted gives "invalid type: boolean `true`, expected i64" at
// column 4. A malformed scalar reports its own syntax error instead.
void Reader::invalid_type(const std::string& wanted) {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    nlohmann::json found;
    switch (*c) {
        case 'n':
            // The json value starts out as null, so this case assigns nothing.
            eat();
            ident("ull");
            break;
        case 't':
            eat();
            ident("rue");
            found = true;
            break;
        case 'f':
            eat();
            ident("alse");
            found = false;
            break;
        case '"':
            eat();
            found = string_body();
            break;
        case '[':
            // An empty container is enough, since the message names only the kind. The contents
            // stay unread and errors inside them go unreported.
            found = nlohmann::json::array();
            break;
        case '{':
            found = nlohmann::json::object();
            break;
        default:
            if (*c == '-' || is_digit(*c)) {
                Number n = number();
                if (n.kind == Number::signed_integer)
                    found = n.i;
                else if (n.kind == Number::unsigned_integer)
                    found = n.u;
                else
                    found = n.d;
            } else {
                fail_at_peek("expected value");
            }
    }
    fail_at_position(json_read::invalid_type(found, wanted));
}

// Takes only literals written as integers; 1.5 fails as a floating point value. Integers beyond
// the 64-bit range were read as reals and fail the same way.
std::int64_t Reader::i64() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c != '-' && !is_digit(*c)) invalid_type("i64");
    Number n = number();
    if (n.kind == Number::signed_integer) return n.i;
    if (n.kind == Number::unsigned_integer)
        fail_at_position("invalid value: integer `" + std::to_string(n.u) + "`, expected i64");
    fail_at_position(json_read::invalid_type(nlohmann::json(n.d), "i64"));
}

std::uint64_t Reader::u64() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c != '-' && !is_digit(*c)) invalid_type("u64");
    Number n = number();
    if (n.kind == Number::unsigned_integer) return n.u;
    if (n.kind == Number::signed_integer) {
        // number() marks a value as unsigned only when it is too large for the signed type, so
        // ordinary non-negative values arrive here as signed.
        if (n.i >= 0) return static_cast<std::uint64_t>(n.i);
        fail_at_position("invalid value: integer `" + std::to_string(n.i) + "`, expected u64");
    }
    fail_at_position(json_read::invalid_type(nlohmann::json(n.d), "u64"));
}

// Accepts integer literals as well; those beyond 2^53 may be rounded to the nearest double.
double Reader::f64() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c != '-' && !is_digit(*c)) invalid_type("f64");
    Number n = number();
    if (n.kind == Number::signed_integer) return static_cast<double>(n.i);
    if (n.kind == Number::unsigned_integer) return static_cast<double>(n.u);
    return n.d;
}

bool Reader::boolean() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c == 't') {
        eat();
        ident("rue");
        return true;
    }
    if (*c == 'f') {
        eat();
        ident("alse");
        return false;
    }
    invalid_type("a boolean");
}

std::string Reader::string() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c != '"') invalid_type("a string");
    eat();
    return string_body();
}

// One byte decides: after 'n' the text must spell null, so "nil" fails with "expected ident".
// Anything else, end of input included, goes to i64() and gets its errors. The other optional
// readers work the same way.
std::optional<std::int64_t> Reader::optional_i64() {
    if (peek_after_whitespace() == 'n') {
        eat();
        ident("ull");
        return std::nullopt;
    }
    return i64();
}

std::optional<double> Reader::optional_f64() {
    if (peek_after_whitespace() == 'n') {
        eat();
        ident("ull");
        return std::nullopt;
    }
    return f64();
}

std::optional<bool> Reader::optional_boolean() {
    if (peek_after_whitespace() == 'n') {
        eat();
        ident("ull");
        return std::nullopt;
    }
    return boolean();
}

std::optional<std::string> Reader::optional_string() {
    if (peek_after_whitespace() == 'n') {
        eat();
        ident("ull");
        return std::nullopt;
    }
    return string();
}

std::vector<std::string> Reader::string_list() {
    return list<std::string>([](Reader& in, std::string& out) { out = in.string(); });
}

std::vector<double> Reader::f64_list() {
    return list<double>([](Reader& in, double& out) { out = in.f64(); });
}

// Steps to the next element without reading it. The caller starts with first set to true and keeps
// the same flag through the loop, since only later elements need a comma before them. On false the
// closing bracket is still unread and end_list must consume it.
bool Reader::next_element(bool& first) {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a list");
    if (*c == ']') return false;
    if (first) {
        first = false;
        return true;
    }
    if (*c != ',') fail_at_peek("expected `,` or `]`");
    eat();
    c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c == ']') fail_at_peek("trailing comma");
    return true;
}

void Reader::end_list() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a list");
    if (*c == ']') {
        eat();
        return;
    }
    // Reached when a caller stops before the list does. The byte after the comma picks the
    // message: ",]" is a trailing comma, ", 4" is trailing characters.
    if (*c == ',') {
        eat();
        if (peek_after_whitespace() == ']') fail_at_peek("trailing comma");
    }
    fail_at_peek("trailing characters");
}

// An empty optional means the closing brace was seen and left for end_object. The key "" comes
// back as a present, empty string, so callers must test for presence and not for emptiness. After
// a key, object_colon has to run before the value is read.
std::optional<std::string> Reader::next_key(bool& first) {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing an object");
    if (*c == '}') return std::nullopt;
    if (first) {
        first = false;
    } else {
        if (*c != ',') fail_at_peek("expected `,` or `}`");
        eat();
        c = peek_after_whitespace();
        if (!c) fail_at_peek("EOF while parsing a value");
        if (*c == '}') fail_at_peek("trailing comma");
    }
    if (*c != '"') fail_at_peek("key must be a string");
    eat();
    return string_body();
}

void Reader::object_colon() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing an object");
    if (*c != ':') fail_at_peek("expected `:`");
    eat();
}

void Reader::end_object() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing an object");
    if (*c != '}') fail_at_peek("trailing characters");
    eat();
}

// Recurses once per nested container. enter() runs before the recursion, so the depth limit also
// bounds the call stack.
nlohmann::json Reader::any() {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    switch (*c) {
        case 'n':
            eat();
            ident("ull");
            return nullptr;
        case 't':
        case 'f':
            return boolean();
        case '"':
            eat();
            return string_body();
        case '[': {
            enter();
            auto out = nlohmann::json::array();
            bool first = true;
            while (next_element(first)) out.push_back(any());
            end_list();
            leave();
            return out;
        }
        case '{': {
            enter();
            auto out = nlohmann::json::object();
            bool first = true;
            while (auto key = next_key(first)) {
                object_colon();
                // Assignment lets a repeated key replace the earlier value: {"a":1,"a":2} yields
                // 2.
                out[*key] = any();
            }
            end_object();
            leave();
            return out;
        }
        default:
            if (*c == '-' || is_digit(*c)) {
                Number n = number();
                if (n.kind == Number::signed_integer) return n.i;
                if (n.kind == Number::unsigned_integer) return n.u;
                return n.d;
            }
            fail_at_peek("expected value");
    }
}

// The callback must consume exactly one value, because next_key then expects a comma or the
// closing brace. It is called once per entry, repeated keys included, so handling duplicates is up
// to the callback.
void Reader::entries(const std::function<void(Reader&, std::string key)>& entry) {
    auto c = peek_after_whitespace();
    if (!c) fail_at_peek("EOF while parsing a value");
    if (*c != '{') invalid_type("a map");
    enter();
    bool first = true;
    while (auto key = next_key(first)) {
        object_colon();
        entry(*this, std::move(*key));
    }
    end_object();
    leave();
}

// Parses the value and discards it, so skipped content must still be well formed and within the
// depth limit.
void Reader::skip() { (void)any(); }

// Whitespace may follow the value; any other byte is a fault.
void Reader::end() {
    if (peek_after_whitespace()) fail_at_peek("trailing characters");
}

// any() accepts each JSON kind, so its failures concern syntax, number range or depth and not a
// wrong type.
Outcome<nlohmann::json> parse_generic(std::string_view text) {
    return read_document(text, [](Reader& in) { return in.any(); });
}

}  // namespace tallyrook::json_text
