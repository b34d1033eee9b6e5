#include "spreadsheet/number_formats.h"

#include <algorithm>

namespace tallyrook {

namespace {

bool is_date_letter(char c) {
    switch (c) {
        case 'd':
        case 'D':
        case 'm':
        case 'M':
        case 'y':
        case 'Y':
        case 'h':
        case 'H':
        case 's':
        case 'S':
        case 'b':  // the Buddhist year: bb, bbbb
        case 'B':
        case 'e':  // the era year
        case 'E':
        case 'g':  // the era's name
        case 'G':
            return true;
        default:
            return false;
    }
}

// The letters of the Thai built-in date formats (ว day, ด month, ป year, ช hour, น minute,
// ท second), as the built-in table writes their codes: U+0E27, U+0E14, U+0E1B, U+0E0A, U+0E19,
// U+0E17, each E0 B8 and one byte in UTF-8.
bool is_thai_date_letter(std::string_view code, std::size_t i) {
    if (i + 2 >= code.size() || static_cast<unsigned char>(code[i]) != 0xE0 ||
        static_cast<unsigned char>(code[i + 1]) != 0xB8)
        return false;
    switch (static_cast<unsigned char>(code[i + 2])) {
        case 0xA7:
        case 0x94:
        case 0x9B:
        case 0x8A:
        case 0x99:
        case 0x97:
            return true;
        default:
            return false;
    }
}

bool starts_general(std::string_view rest) {
    constexpr std::string_view kGeneral = "general";
    return rest.size() >= kGeneral.size() &&
           std::equal(kGeneral.begin(), kGeneral.end(), rest.begin(), [](char g, char c) {
               return g == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
           });
}

// The built-in formats known by id alone: the general date and time formats (14 to 22, 45 to
// 47), the East Asian ones (27 to 36, 50 to 58) and the Thai ones (71 to 81).
bool is_date_format_id(std::uint32_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58) ||
           (id >= 71 && id <= 81);
}

// Whether a format code shows a day, month, year, hour, minute or second: one of the letters
// d, m, y, h, s, the Buddhist year b, the era year e or the era g (either case) outside quoted
// text, escaped characters and bracketed colours, conditions or locales, or an elapsed-time
// bracket such as [h]. "General" and the exponent of scientific notation (E+, E-) are no date
// parts. The letters of the Thai built-in date formats count when `thai` is set.
bool shows_date_part(std::string_view code, bool thai) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') {
            auto end = code.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown (or spaced or repeated) as it is
        } else if (c == '[') {
            auto end = code.find(']', i + 1);
            if (end == std::string_view::npos) return false;
            std::string_view inside = code.substr(i + 1, end - i - 1);
            // [h], [mm], [ss]: elapsed time; anything else is a colour, condition or locale.
            if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) return true;
            i = end;
        } else if ((c == 'g' || c == 'G') && starts_general(code.substr(i))) {
            i += 6;
        } else if ((c == 'e' || c == 'E') && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            ++i;  // the exponent of scientific notation
        } else if (is_date_letter(c) || (thai && is_thai_date_letter(code, i))) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CellFormats::add_number_format(std::uint32_t id, std::string_view code) {
    // The Thai built-in date formats are written in Thai letters; those letters count as date
    // parts only there, so that a Thai word left unquoted in a format of numbers ("บาท") keeps
    // its numbers.
    given_.emplace_back(id, shows_date_part(code, id >= 71 && id <= 81));
}

void CellFormats::add_cell_format(std::uint32_t number_format) { number_formats_.push_back(number_format); }

void CellFormats::resolve() {
    // One sort by id, which keeps the codes of an id in the file's order: the last of them stands.
    std::stable_sort(given_.begin(), given_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto kept = given_.begin();
    for (auto it = given_.begin(); it != given_.end(); ++it)
        if (it + 1 == given_.end() || it[1].first != it->first) *kept++ = *it;
    given_.erase(kept, given_.end());
    dates_.reserve(dates_.size() + number_formats_.size());
    for (std::uint32_t id : number_formats_) {
        auto found = std::lower_bound(given_.begin(), given_.end(), id,
                                      [](const auto& entry, std::uint32_t key) { return entry.first < key; });
        dates_.push_back(found != given_.end() && found->first == id ? found->second : is_date_format_id(id));
    }
    number_formats_.clear();
    number_formats_.shrink_to_fit();
}

}  // namespace tallyrook
