/*
 * Builds a two-sheet workbook from the constant tables below and saves it to the target.
 * write_prize_formula_template creates the workbook, lay_out fills the formula sheet and then the
 * guide sheet, and the save comes last. The tables depend on each other by position: headers,
 * column widths and the fields of a sample prize all follow the same six columns.
 */
#include "spreadsheet/prize_formula_template.h"

#include <optional>

#include "spreadsheet/xlsx_export.h"

namespace tallyrook {

namespace {

namespace fs = std::filesystem;

// One row of the example formula, with the fields in column order. An absent number or an empty
// text becomes a bordered blank cell, which is not the same as a zero.
struct SamplePrize {
    const char* name;
    std::optional<double> rank;
    const char* sex;  // empty: no sex given
    std::optional<double> percent;
    std::optional<double> amount;
    const char* paid_from;
};

// Each row sets either a percentage or an amount, not both, as the instructions ask. The last row
// has no rank, which shows how a special prize is entered.
const SamplePrize kSamplePrizes[] = {
    {"ชนะเลิศ", 1, "ชาย/หญิง", 35, std::nullopt, "งบรางวัล"},
    {"รองชนะเลิศอันดับ 1", 2, "ชาย/หญิง", 26, std::nullopt, "งบรางวัล"},
    {"รองชนะเลิศอันดับ 2", 3, "ชาย/หญิง", 17, std::nullopt, "งบรางวัล"},
    {"ชมเชย", 4, "ชาย/หญิง", std::nullopt, 100, "งบรางวัล"},
    {"น้ำใจนักกีฬา", std::nullopt, "", std::nullopt, 200, "เงินสำรอง"},
};

// The loops in lay_out run over six columns, so a column added here also needs a width, a field
// and new loop bounds.
const char* const kHeaders[] = {"ชื่อรางวัล", "อันดับ", "เพศ", "% ของงบ", "จำนวนเงิน (บาท)", "จ่ายจาก"};
const double kColumnWidths[] = {24, 8, 12, 10, 16, 12};

const char* const kInstructions[] = {
    "วิธีกรอกสูตรรางวัล (แก้เฉพาะชีตแรก \"สูตรรางวัล\")",
    "",
    "ชื่อสูตร — ชื่อที่จะขึ้นในเมนู \"สร้างจากสูตร\" (นำเข้าชื่อซ้ำ = แทนที่สูตรเดิม)",
    "ชื่อรางวัล — ห้ามว่าง แถวที่ชื่อว่างจะถูกข้าม",
    "อันดับ — ใส่เลขอันดับเพื่อให้ชื่อผู้ชนะขึ้นเองจากคะแนน / เว้นว่าง = รางวัลพิเศษ พิมพ์ชื่อผู้ได้รับเองในโปรแกรม",
    "เพศ — ชาย/หญิง (หรือเว้นว่าง) = ให้ทั้งชายและหญิง อันดับละรางวัล / ชาย = เฉพาะชาย / หญิง = เฉพาะหญิง",
    "% ของงบ — % ของงบรางวัลของเพศนั้น (ถ้าจ่ายจากเงินสำรอง = % ของเงินสำรอง) พิมพ์ 30 หรือ 30% ก็ได้",
    "จำนวนเงิน (บาท) — ใช้แทน % ได้ ใส่อย่างใดอย่างหนึ่งต่อแถว",
    "จ่ายจาก — งบรางวัล หรือ เงินสำรอง (เว้นว่าง = งบรางวัล) ถ้างบรางวัลไม่พอ โปรแกรมดึงเงินสำรองมาสมทบให้",
    "Gate in One — ไม่ต้องใส่ในสูตร โปรแกรมให้รางวัลคนที่ตีได้เองจากใบคะแนน (แถวชื่อ Gate in One ในสูตรจะถูกข้าม)",
    "",
    "ยอดที่คิดจาก % ถูกปัดลงเป็นเงินสดตาม cashRoundingStep ใน config.json",
};

// Writes a text, or an empty cell that keeps the format when the text is empty.
lxw_error write_text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* text, lxw_format* format) {
    if (*text == '\0') return worksheet_write_blank(sheet, row, col, format);
    return worksheet_write_string(sheet, row, col, text, format);
}

lxw_error write_number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, std::optional<double> value,
                       lxw_format* format) {
    // A blank is written with the format so that the cell keeps its border.
    if (!value) return worksheet_write_blank(sheet, row, col, format);
    return worksheet_write_number(sheet, row, col, *value, format);
}

Outcome<void> lay_out(lxw_workbook* workbook) {
    // The formats and sheets belong to the workbook, so nothing is freed here on an early return.
    lxw_format* title = workbook_add_format(workbook);
    lxw_format* header = workbook_add_format(workbook);
    lxw_format* cell = workbook_add_format(workbook);
    lxw_format* plain = workbook_add_format(workbook);
    if (!title || !header || !cell || !plain) return fail(xlsx_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED));
    format_set_bold(title);
    format_set_bold(header);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_bg_color(header, 0xE5E7EB);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_border(cell, LXW_BORDER_THIN);

    lxw_error e = LXW_NO_ERROR;
    // Keeps the first error and ignores later ones, so the calls below need no check of their own;
    // `e` is tested once at the end.
    auto step = [&](lxw_error result) {
        if (e == LXW_NO_ERROR) e = result;
    };

    // Added first because the instructions tell the user to edit only the first sheet, and they
    // quote this name.
    lxw_worksheet* formula = workbook_add_worksheet(workbook, "สูตรรางวัล");
    if (formula == nullptr) return fail(xlsx_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED));
    step(write_text(formula, 0, 0, "ชื่อสูตร", title));
    step(write_text(formula, 0, 1, "Top 4 + น้ำใจนักกีฬา", cell));
    for (lxw_col_t c = 0; c < 6; ++c) step(write_text(formula, 2, c, kHeaders[c], header));
    // Rows count from zero: the formula name is in row 0, row 1 stays empty, the headers are in
    // row 2, and the five samples fill rows 3 to 7.
    lxw_row_t row = 3;
    for (const auto& p : kSamplePrizes) {
        step(write_text(formula, row, 0, p.name, cell));
        step(write_number(formula, row, 1, p.rank, cell));
        step(write_text(formula, row, 2, p.sex, cell));
        step(write_number(formula, row, 3, p.percent, cell));
        step(write_number(formula, row, 4, p.amount, cell));
        step(write_text(formula, row, 5, p.paid_from, cell));
        ++row;
    }
    for (lxw_col_t c = 0; c < 6; ++c) step(worksheet_set_column(formula, c, c, kColumnWidths[c], nullptr));

    lxw_worksheet* guide = workbook_add_worksheet(workbook, "วิธีกรอก");
    if (guide == nullptr) return fail(xlsx_error_text(LXW_ERROR_MEMORY_MALLOC_FAILED));
    row = 0;
    for (const char* line : kInstructions) {
        // Only the first line gets the bold format. An empty line still advances the row, which
        // leaves a gap between paragraphs.
        step(write_text(guide, row, 0, line, row == 0 ? title : plain));
        ++row;
    }
    step(worksheet_set_column(guide, 0, 0, 110, nullptr));
    if (e != LXW_NO_ERROR) return fail(xlsx_error_text(e));
    return {};
}

}  // namespace

Outcome<void> write_prize_formula_template(const WriteTarget& target) {
    auto workbook = NewWorkbook::create(template_save_failed_text);
    if (!workbook) return workbook.failure();
    // A failure here returns before the save, the only step that is given the target.
    if (auto laid_out = lay_out(workbook->get()); !laid_out) return laid_out;
    return std::move(*workbook).save(target, template_save_failed_text);
}

}  // namespace tallyrook
