/*
 * Turns a spreadsheet of prizes into a checked formula and stores it, and can write a template for
 * such a spreadsheet. Reading goes from the first sheet to the formula's name, then the header
 * row, whose words fix the columns, then the prize rows one at a time; a broken rule ends it with
 * a message naming the row. Ranks, percents and amounts pass through one number reader that keeps
 * percent texts apart from plain numbers, since 0.5 and "0.5%" mean different shares. The import
 * touches the stored list after the whole workbook has been accepted.
 */
#include "prizes/formula_import.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include "core/command.h"
#include "core/text.h"
#include "model/own_files.h"
#include "prizes/formula_file.h"
#include "spreadsheet/free_memory.h"
#include "spreadsheet/prize_formula_template.h"
#include "spreadsheet/workbook_sheets.h"

namespace tallyrook {

namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
// The nearest double to the largest int64 is 2^63 itself, one too high to cast, so the limit is
// tested against this value.
constexpr double kTwoTo63 = 9223372036854775808.0;

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]) != lower[i]) return false;
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: optional sign, digits with an optional point (digits on at least one side),
// an optional exponent; or inf, infinity or nan in any letter case.
std::optional<double> parse_decimal(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (equals_ignoring_case(body, "nan")) return negative ? -NAN : NAN;

    std::size_t i = 0, digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.')
        for (++i; i < body.size() && is_digit(body[i]); ++i) ++digits;
    // "5." and ".5" each count one digit; "." counts none and is refused.
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t start = i;
        while (i < body.size() && is_digit(body[i])) ++i;
        if (i == start) return std::nullopt;
    }
    // Text left over refuses the number. "0x10" stops at the x, where strtod by itself would read
    // hexadecimal 16.
    if (i != body.size()) return std::nullopt;

    // The grammar is checked; the conversion (rounding, overflow to infinity, underflow to
    // zero) is the C library's, in the C locale whatever the program's locale is.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string copy(text);
    return strtod_l(copy.c_str(), nullptr, c_locale);
}

// Clamps the upper end alone: 1e19 becomes the largest int64. The caller must have ruled out NaN
// and large negative values, whose cast is undefined.
std::int64_t saturated_int64(double whole) { return whole >= kTwoTo63 ? kInt64Max : static_cast<std::int64_t>(whole); }

// The column of each field: the leftmost header cell holding one of its words.
struct Columns {
    std::optional<std::size_t> rank, sex, percent, amount, source;
};

// Columns are the outer loop, so position in the sheet decides, not the order of the words. A word
// may stand anywhere in the cell, as % does in "% ของงบ".
std::optional<std::size_t> column_with(const std::vector<std::string>& header,
                                       std::initializer_list<std::string_view> words) {
    for (std::size_t c = 0; c < header.size(); ++c)
        for (auto word : words)
            if (header[c].find(word) != std::string::npos) return c;
    return std::nullopt;
}

// The formula's name when no name row gives one: the file's name without its last extension.
std::optional<std::string> name_from_path(const std::string& path) {
    std::filesystem::path file = std::filesystem::path(path).filename();
    if (file.empty() || file == "." || file == "..") return std::nullopt;
    return utf8_lossy(file.stem().string());
}

// Checks one named prize row by the rules in order; the first broken rule is the answer.
Outcome<FormulaPrize> read_prize_row(const UsedRange& range, std::uint32_t r, const Columns& columns,
                                     std::string name) {
    // Static, so the reference handed out for a missing column stays valid; such a column reads as
    // blank in every row.
    static const Cell empty;
    auto cell = [&](const std::optional<std::size_t>& c) -> const Cell& { return c ? range.at(r, *c) : empty; };
    FormulaPrize prize;

    CellNumber rank = cell_to_number(cell(columns.rank));
    if (rank.kind == CellNumber::not_a_number) return fail(kRankNotNumber);
    if (rank.kind != CellNumber::empty) {
        double v = rank.value;
        // Written as a negation so that NaN, which fails the comparison, is refused too.
        if (!(v >= 1) || !std::isfinite(v) || v != std::trunc(v)) return fail(kRankNotWhole);
        prize.rank = saturated_int64(v);
        std::string sex = cell_to_text(cell(columns.sex));
        // Sex is set just for a ranked prize; a text other than the two words, blank included,
        // means each.
        prize.sex = sex == "ชาย" ? "male" : sex == "หญิง" ? "female" : "each";
    }

    CellNumber percent = cell_to_number(cell(columns.percent));
    if (percent.kind == CellNumber::not_a_number) return fail(kPercentNotNumber);
    if (percent.kind == CellNumber::percent) {
        if (!(percent.value > 0)) return fail(kPercentNotPositive);
        prize.percent = percent.value;
    } else if (percent.kind == CellNumber::number) {
        // A fraction up to 1 is a share (0.35 is 35 %); above 1 it is the percentage itself.
        double v = percent.value;
        // 1 becomes 100 while 1.5 stays 1.5. NaN fails both tests and ends in the last branch.
        if (v > 0 && v <= 1)
            prize.percent = v * 100;
        else if (v > 1)
            prize.percent = v;
        else
            return fail(kPercentNotPositive);
    }

    CellNumber amount = cell_to_number(cell(columns.amount));
    if (amount.kind == CellNumber::not_a_number) return fail(kAmountNotNumber);
    if (amount.kind != CellNumber::empty) {
        // Tested before rounding, or -0.4 would round to zero and pass.
        if (std::isnan(amount.value) || amount.value < 0) return fail(kAmountNegative);
        // Halves round away from zero: 2.5 becomes 3.
        prize.amount = saturated_int64(std::round(amount.value));
    }

    // Equal flags mean that both or neither were given. An amount of 0 counts as given.
    if (prize.percent.has_value() == prize.amount.has_value()) return fail(kPercentOrAmount);

    prize.source = cell_to_text(cell(columns.source)).find("สำรอง") != std::string::npos ? "reserve" : "budget";
    prize.name = std::move(name);
    return prize;
}

}  // namespace

CellNumber cell_to_number(const Cell& cell) {
    switch (cell.kind) {
        case CellKind::integer:
            return {CellNumber::number, static_cast<double>(cell.integer)};
        case CellKind::real:
            return {CellNumber::number, cell.real};
        case CellKind::empty:
            return {};
        case CellKind::text:
            break;
        default:
            return {CellNumber::not_a_number};
    }
    // Commas are dropped wherever they stand, so "1,200" is 1200 and "1,5" is 15. A lone comma
    // leaves nothing and counts as blank, but a lone % gets past that test and fails to parse.
    std::string text;
    for (char c : trim_whitespace(cell.text))
        if (c != ',') text += c;
    if (text.empty()) return {};
    bool percent = text.ends_with('%');
    while (text.ends_with('%')) text.pop_back();
    // The second trim takes the space that "35 %" leaves once its sign is gone.
    auto value = parse_decimal(trim_whitespace(text));
    if (!value) return {CellNumber::not_a_number};
    return {percent ? CellNumber::percent : CellNumber::number, *value};
}

Outcome<PrizeFormula> read_prize_formula_xlsx(const std::string& path) {
    // Declared first, so it is destroyed last, after the workbook and the rows read from it.
    FreeMemoryGivenBack given_back;
    auto workbook = open_workbook(path);
    if (!workbook) return fail(workbook_open_failure_text(workbook.error()));
    const auto& sheets = (*workbook)->sheet_names();
    if (sheets.empty()) return fail(kWorkbookHasNoSheet);
    auto read = (*workbook)->read_sheet(0);
    if (!read) return fail(sheet_read_failure_text(sheets[0], read.error()));
    const UsedRange& range = *read;

    // Every test of the layout looks at texts.
    auto text = [&](std::uint32_t r, std::uint32_t c) { return cell_to_text(range.at(r, c)); };

    std::optional<std::string> name;
    for (std::uint32_t r = 0; r < range.height; ++r) {
        if (!text(r, 0).starts_with("ชื่อสูตร")) continue;
        if (range.width > 1) {
            std::string given = text(r, 1);
            if (!given.empty()) name = std::move(given);
        }
        // The first name row ends the search even if its name is blank; the file's name is used
        // then, not a later row.
        break;
    }
    if (!name) name = name_from_path(path);
    if (!name) return fail(kNoFormulaName);

    std::optional<std::uint32_t> header_row;
    for (std::uint32_t r = 0; r < range.height && !header_row; ++r)
        if (text(r, 0).find("ชื่อรางวัล") != std::string::npos) header_row = r;
    if (!header_row) return fail(kNoPrizeHeader);

    std::vector<std::string> header;
    for (std::uint32_t c = 0; c < range.width; ++c) header.push_back(text(*header_row, c));
    Columns columns{column_with(header, {"อันดับ"}), column_with(header, {"เพศ"}), column_with(header, {"%"}),
                    column_with(header, {"บาท", "จำนวนเงิน"}), column_with(header, {"จ่ายจาก"})};

    PrizeFormula formula{std::move(*name), {}};
    for (std::uint32_t r = *header_row + 1; r < range.height; ++r) {
        std::string prize_name = text(r, 0);
        if (prize_name.empty()) continue;
        auto prize = read_prize_row(range, r, columns, prize_name);
        // Rows are numbered from the top of the used range: if that starts at sheet row 3, sheet
        // row 4 is reported as 2.
        if (!prize) return fail(prize_row_failure_text(std::size_t{r} + 1, prize_name, prize.error()));
        formula.prizes.push_back(std::move(prize).value());
    }
    if (formula.prizes.empty()) return fail(kNoPrizeRows);
    return formula;
}

Outcome<PrizeFormula> import_prize_formula(Host& host, std::string path) {
    if (auto chosen = file_to_read(path); !chosen) return chosen.failure();
    auto formula = read_prize_formula_xlsx(path);
    if (!formula) return formula;
    // Read whole: the program ends only after the stored list has its new formula, or not.
    begin_changes();
    // Held from load to save. With two imports at once, each could otherwise load the same list
    // and the later save would lose the other's formula. The workbook is read before this, so a
    // slow read does not keep the lock from other commands.
    FormulaFileLock held;
    auto list = load_prize_formulas(host, held);
    if (!list) return list.failure();
    std::erase_if(*list, [&](const PrizeFormula& f) { return f.name == formula->name; });
    // Copied, not moved, because the formula is also the answer.
    list->push_back(*formula);
    if (auto saved = save_prize_formulas(host, held, *list); !saved) return saved.failure();
    return formula;
}

Outcome<void> export_prize_formula_template(Host& host, std::string path) {
    auto target = file_to_write(host, path);
    if (!target) return target.failure();
    return write_prize_formula_template(*target);
}

}  // namespace tallyrook
