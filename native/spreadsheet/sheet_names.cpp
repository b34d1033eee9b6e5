/*
 * Turns any requested text into a sheet name that is valid and not yet used in the workbook. The
 * text is cleaned, trimmed and cut to length, then numbered until its lower-case form matches no
 * earlier name. The caller passes the same `used` list for every sheet of a workbook, since that
 * list is the only record of names given.
 */
#include "spreadsheet/sheet_names.h"

#include <algorithm>

#include "core/text.h"
#include "spreadsheet/unicode_text.h"

namespace tallyrook {

char32_t blank_forbidden_sheet_char(char32_t c) {
    switch (c) {
        case U'[':
        case U']':
        case U':':
        case U'*':
        case U'?':
        case U'/':
        case U'\\':
            return U' ';
        default:
            return c;
    }
}

std::string unique_sheet_name(std::string_view requested, std::vector<std::string>& used) {
    // Forbidden characters become spaces; every run of white space becomes one space, and
    // white space at both ends goes.
    std::u32string joined;
    bool gap = false;
    for (char32_t c : decode_utf8(requested)) {
        c = blank_forbidden_sheet_char(c);
        if (is_unicode_whitespace(c)) {
            // A gap is only noted here and written before the next kept character, so white space
            // at either end leaves nothing: "[x]*?\y" gives "x y".
            gap = !joined.empty();
            continue;
        }
        if (gap) joined += U' ';
        gap = false;
        joined += c;
    }
    // Apostrophes and white space off both ends, until neither end has one.
    auto trimmed = [](char32_t c) { return c == U'\'' || is_unicode_whitespace(c); };
    auto first = std::find_if_not(joined.begin(), joined.end(), trimmed);
    // The backward search stops at `first`, so the range is empty, not reversed, when everything
    // is trimmed.
    auto last = std::find_if_not(joined.rbegin(), std::make_reverse_iterator(first), trimmed).base();
    std::string base = first == last ? std::string("Sheet") : encode_utf8(std::u32string_view(&*first, last - first));

    std::string candidate = truncate_chars(base, kSheetNameMaxChars);
    while (!candidate.empty() && candidate.back() == '\'') candidate.pop_back();

    std::vector<std::string> taken;
    taken.reserve(used.size());
    for (const auto& name : used) taken.push_back(full_lowercase(name));
    for (int n = 2; std::find(taken.begin(), taken.end(), full_lowercase(candidate)) != taken.end(); ++n) {
        std::string suffix = " (" + std::to_string(n) + ")";
        // Cut from `base`, not from the last candidate, so suffixes do not pile up. " (2)" takes 4
        // characters and leaves 27 for the name.
        candidate = truncate_chars(base, kSheetNameMaxChars - suffix.size()) + suffix;
    }
    used.push_back(candidate);
    return candidate;
}

}  // namespace tallyrook
