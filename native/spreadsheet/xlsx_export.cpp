/*
 * Lays tables out as worksheets of one libxlsxwriter workbook and puts the finished bytes over the
 * chosen file. export_xlsx drives it: the target is settled first, then NewWorkbook holds the
 * workbook, the formats are added once, and the tables are laid out in turn against one shared
 * list of used names. Within a sheet a single row counter moves down over titles, header and data
 * while the widest text per column is gathered for the widths. A failure before saving returns
 * early, and the workbook is freed with nothing written to the target.
 */
#include "spreadsheet/xlsx_export.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "model/own_files.h"
#include "spreadsheet/sheet_names.h"
#include "spreadsheet/unicode_text.h"

namespace tallyrook {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBlankSheetName = "Worksheet name cannot be blank.";
// Column widths in character units. The padding is added to the widest text before the bounds
// apply: 7 characters give 9, 1 gives 6 and 60 give 45.
constexpr double kMinColumnWidth = 6;
constexpr double kMaxColumnWidth = 45;
constexpr double kColumnPadding = 2;

// The six cell formats, shared by every sheet of one export.
struct Formats {
    // Borrowed pointers: the workbook owns its formats and frees them, so they hold only while it
    // is open.
    lxw_format* main_title;
    lxw_format* further_title;
    lxw_format* header;
    lxw_format* text;
    lxw_format* whole;
    lxw_format* decimal;
};

std::optional<Formats> add_formats(lxw_workbook* workbook) {
    Formats f{};
    for (lxw_format** slot : {&f.main_title, &f.further_title, &f.header, &f.text, &f.whole, &f.decimal}) {
        *slot = workbook_add_format(workbook);
        if (*slot == nullptr) return std::nullopt;
    }
    format_set_bold(f.main_title);
    format_set_font_size(f.main_title, 14);
    format_set_font_color(f.further_title, 0x555555);
    format_set_bold(f.header);
    format_set_pattern(f.header, LXW_PATTERN_SOLID);
    format_set_bg_color(f.header, 0xE5E7EB);
    for (lxw_format* bordered : {f.header, f.text, f.whole, f.decimal}) format_set_border(bordered, LXW_BORDER_THIN);
    format_set_text_wrap(f.header);
    format_set_text_wrap(f.text);
    format_set_num_format(f.whole, "#,##0");
    format_set_num_format(f.decimal, "#,##0.00");
    return f;
}

bool in_sheet(std::size_t row, std::size_t col) { return row < LXW_ROW_MAX && col < LXW_COL_MAX; }

// The writer's column type has 16 bits, so column 65536 would become 0; callers check in_sheet
// first.
lxw_row_t row_index(std::size_t row) { return static_cast<lxw_row_t>(row); }
lxw_col_t col_index(std::size_t col) { return static_cast<lxw_col_t>(col); }

// Writes a text cell, refusing a position beyond the sheet before the column index narrows.
lxw_error write_text(lxw_worksheet* sheet, std::size_t row, std::size_t col, const std::string& text,
                     lxw_format* format) {
    if (!in_sheet(row, col)) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    return worksheet_write_string(sheet, row_index(row), col_index(col), text.c_str(), format);
}

// Writes one data cell and answers its width contribution.
lxw_error write_data_cell(lxw_worksheet* sheet, std::size_t row, std::size_t col, const nlohmann::json& value,
                          const Formats& formats, std::size_t& width) {
    if (!in_sheet(row, col)) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    if (value.is_number()) {
        double number = value.get<double>();
        // 3 and 3.0 leave a remainder of 0 and show as 3, while 2.5 leaves 0.5 and shows as 2.50.
        // The stored value is the same either way; only the display format differs.
        bool whole = number - std::trunc(number) == 0;
        width = number_display_width(number);
        return worksheet_write_number(sheet, row_index(row), col_index(col), number,
                                      whole ? formats.whole : formats.decimal);
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        width = text_display_width(text);
        return worksheet_write_string(sheet, row_index(row), col_index(col), text.c_str(), formats.text);
    }
    // null, booleans, lists and objects: an empty cell that keeps the grid of borders closed.
    width = 0;
    return worksheet_write_blank(sheet, row_index(row), col_index(col), formats.text);
}

// Rows and columns are counted from zero here. For three titles and a header, the titles take rows
// 0 to 2, row 3 stays empty, the header is row 4 and the data starts at row 5.
Outcome<void> lay_out_sheet(lxw_workbook* workbook, const ExportSheet& table, const Formats& formats,
                            std::vector<std::string>& used_names) {
    std::string name = unique_sheet_name(table.name, used_names);
    // The writer takes an empty name, which spreadsheet programs cannot open; refuse it as a
    // blank name. Only a requested name of nothing but Thai marks is cut down to nothing.
    if (name.empty()) return fail(kBlankSheetName);
    // Checked apart from adding the sheet, since the writer answers a null sheet for a bad name
    // too; after this check a null is reported as lack of memory.
    if (lxw_error e = workbook_validate_sheet_name(workbook, name.c_str())) return fail(xlsx_error_text(e));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
    if (sheet == nullptr) return fail(xlsx_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED));

    std::size_t r = 0;
    for (std::size_t i = 0; i < table.title.size(); ++i, ++r)
        if (lxw_error e = write_text(sheet, r, 0, table.title[i], i == 0 ? formats.main_title : formats.further_title))
            return fail(xlsx_error_text(e));
    if (!table.title.empty()) ++r;

    // Rows may be longer or shorter than the header, so the longest of them all sets the size; the
    // loops below index widest by header and by cell.
    std::size_t columns = table.headers.size();
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    // Widest content per column; the widths are set once the sheet is filled.
    std::vector<std::size_t> widest(columns, 0);

    std::optional<std::size_t> freeze_row;
    for (std::size_t j = 0; j < table.headers.size(); ++j) {
        if (lxw_error e = write_text(sheet, r, j, table.headers[j], formats.header)) return fail(xlsx_error_text(e));
        widest[j] = std::max(widest[j], text_display_width(table.headers[j]));
    }
    // The index of the first row below the header, which is also the number of rows to freeze.
    if (!table.headers.empty()) freeze_row = ++r;

    for (const auto& row : table.rows) {
        for (std::size_t j = 0; j < row.size(); ++j) {
            std::size_t width = 0;
            if (lxw_error e = write_data_cell(sheet, r, j, row[j], formats, width)) return fail(xlsx_error_text(e));
            widest[j] = std::max(widest[j], width);
        }
        ++r;
    }

    for (std::size_t j = 0; j < columns; ++j) {
        if (!in_sheet(0, j)) return fail(xlsx_error_text(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        double width = std::clamp(static_cast<double>(widest[j]) + kColumnPadding, kMinColumnWidth, kMaxColumnWidth);
        if (lxw_error e = worksheet_set_column(sheet, col_index(j), col_index(j), width, nullptr))
            return fail(xlsx_error_text(e));
    }

    if (freeze_row) {
        // A header in the last row, index 1048575, is written without error but would put the
        // split at 1048576, beyond the sheet.
        if (!in_sheet(*freeze_row, 0)) return fail(xlsx_error_text(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
        worksheet_freeze_panes(sheet, row_index(*freeze_row), 0);
    }
    return {};
}

}  // namespace

std::string xlsx_error_text(lxw_error error) { return lxw_strerror(error); }

Outcome<NewWorkbook> NewWorkbook::create(std::string (*framed)(const Failure& why)) {
    UniqueFd file{::memfd_create("workbook", MFD_CLOEXEC)};
    if (!file) return fail(framed(os_failure(errno)));
    // The writer takes a file name: this one opens the nameless file.
    std::string name = "/proc/self/fd/" + std::to_string(file.get());
    // The writer opens this name only when it closes the workbook, so the descriptor has to stay
    // open until save() is done.
    lxw_workbook* workbook = workbook_new(name.c_str());
    if (workbook == nullptr) return fail(xlsx_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED));
    return NewWorkbook(std::move(file), workbook);
}

Outcome<void> NewWorkbook::save(const WriteTarget& target, std::string (*framed)(const Failure& why)) && {
    // workbook_close frees the workbook even when it fails, so ownership is released first;
    // otherwise the deleter would free it a second time.
    if (lxw_error e = workbook_close(workbook_.release())) return fail(framed(fail(xlsx_error_text(e))));
    // The writer wrote through a descriptor of its own: this one still reads from the start.
    auto bytes = read_all(file_.get());
    if (!bytes) return fail(framed(bytes.failure()));
    if (auto written = target.replace(*bytes); !written) return fail(framed(written.failure()));
    return {};
}

std::size_t number_display_width(double value) {
    // Room for any finite double: the largest takes 309 digits and a sign, the smallest, 5e-324,
    // takes 326 characters.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0;
}

Outcome<void> export_xlsx(Host& host, std::string path, std::vector<ExportSheet> sheets) {
    auto target = file_to_write(host, path);
    if (!target) return target.failure();
    if (sheets.empty()) return fail(kNoTablesToExport);

    auto workbook = NewWorkbook::create(excel_save_failed_text);
    if (!workbook) return workbook.failure();
    auto formats = add_formats(workbook->get());
    if (!formats) return fail(xlsx_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED));

    // Shared by the whole workbook, so that each name is made unique against the sheets before it.
    std::vector<std::string> used_names;
    for (const auto& table : sheets)
        if (auto laid_out = lay_out_sheet(workbook->get(), table, *formats, used_names); !laid_out) return laid_out;

    return std::move(*workbook).save(*target, excel_save_failed_text);
}

}  // namespace tallyrook
