#include "spreadsheet/workbook_sheets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/text.h"
#include "spreadsheet/free_memory.h"
#include "model/own_files.h"

namespace tallyrook {

namespace {

std::string real_to_text(double value) {
    if (value - std::trunc(value) == 0) {
        constexpr double two_to_63 = 9223372036854775808.0;
        if (value >= two_to_63) return std::to_string(std::numeric_limits<std::int64_t>::max());
        if (value < -two_to_63) return std::to_string(std::numeric_limits<std::int64_t>::min());
        return std::to_string(static_cast<std::int64_t>(value));
    }
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, end) : std::string{};
}

// Every Unicode white-space character is a byte 0x09 to 0x0D or 0x20, or starts with one of
// these lead bytes (U+0085, U+00A0, U+1680, U+2000 to U+205F, U+3000).
bool is_space_lead(unsigned char b) {
    return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0xC2 || (b >= 0xE1 && b <= 0xE3);
}

// The text without white space at its ends. Most cell texts have none, which two looks at
// their first byte and their last three bytes tell without decoding the text.
std::string_view trimmed(std::string_view text) {
    if (text.empty()) return text;
    bool clean = !is_space_lead(static_cast<unsigned char>(text.front()));
    for (std::size_t i = text.size() - std::min<std::size_t>(3, text.size()); clean && i < text.size(); ++i)
        clean = !is_space_lead(static_cast<unsigned char>(text[i]));
    return clean ? text : trim_whitespace(text);
}

// The cell's text, taking a text cell's own string when it needs no trimming.
std::string take_text(Cell& cell) {
    if (cell.kind != CellKind::text) return cell_to_text(cell);
    std::string_view kept = trimmed(cell.text);
    if (kept.size() == cell.text.size()) return std::move(cell.text);
    return std::string(kept);
}

std::vector<std::vector<std::string>> grid_rows(UsedRange&& range) {
    std::vector<std::vector<std::string>> rows;
    if (range.height == 0) return rows;
    rows.reserve(std::size_t{range.first_row} + range.height);
    rows.resize(range.first_row);
    const std::size_t width = std::size_t{range.first_col} + range.width;
    std::size_t k = 0;
    for (std::uint32_t r = range.first_row; r - range.first_row < range.height; ++r) {
        std::vector<std::string> row(width);
        for (; k < range.cell_count() && range.cell(k).row == r; ++k) {
            PlacedCell& placed = range.cell(k);
            row[placed.col] = take_text(placed.cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::string cell_to_text(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::integer:
            return std::to_string(cell.integer);
        case CellKind::real:
            return real_to_text(cell.real);
        case CellKind::text:
            return std::string(trimmed(cell.text));
        default:
            return {};
    }
}

Outcome<std::vector<SheetRows>> read_workbook_sheets(const std::string& path) {
    FreeMemoryGivenBack given_back;
    auto workbook = open_workbook(path);
    if (!workbook) return fail(workbook_open_failure_text(workbook.error()));
    std::vector<SheetRows> sheets;
    const auto& names = (*workbook)->sheet_names();
    // The workbook refuses the sheet that would take what its sheets answer together beyond
    // the caps, before its cells are laid out.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto range = (*workbook)->read_sheet(i);
        if (!range) return fail(sheet_read_failure_text(names[i], range.error()));
        sheets.push_back(SheetRows{names[i], grid_rows(std::move(range).value())});
    }
    return sheets;
}

Outcome<std::vector<SheetRows>> read_xlsx_sheets(Host&, std::string path) {
    if (auto chosen = file_to_read(path); !chosen) return chosen.failure();
    return read_workbook_sheets(path);
}

}  // namespace tallyrook
