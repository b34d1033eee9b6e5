#pragma once

// The floor's reply writer: JSON text written by hand straight from SQLite's columns into one
// reserved buffer, with none of the program's own code.

#include <sqlite3.h>

#include <charconv>
#include <string>
#include <string_view>

namespace tallyrook::bench {

// A text as a JSON string: the quote, the backslash and the controls escaped, the rest as it is.
inline void bare_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && c != '"' && c != '\\') {
            out += c;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 0x0F];
        }
    }
    out += '"';
}

// `"key":` then the column: a text column as a string, NULL as null.
inline void bare_text_member(std::string& out, const char* key, sqlite3_stmt* st, int column) {
    out += key;
    if (sqlite3_column_type(st, column) == SQLITE_NULL) {
        out += "null";
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    bare_json_string(out, std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st, column))));
}

inline void bare_integer_member(std::string& out, const char* key, sqlite3_stmt* st, int column) {
    out += key;
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, sqlite3_column_int64(st, column)).ptr);
}

}  // namespace tallyrook::bench
