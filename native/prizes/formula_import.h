#pragma once

#include <string>

#include "model/records.h"
#include "shell/app.h"
#include "shell/outcome.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

inline constexpr const char* kWorkbookHasNoSheet = "ไฟล์ Excel ไม่มีชีต";
inline constexpr const char* kNoFormulaName = "ไม่พบชื่อสูตร — กรอกช่องข้าง \"ชื่อสูตร\" ในแถวแรก";
inline constexpr const char* kNoPrizeHeader = "ไม่พบหัวตาราง \"ชื่อรางวัล\" — ใช้แม่แบบจากปุ่ม \"ดาวน์โหลดแม่แบบ Excel\"";
inline constexpr const char* kNoPrizeRows = "ไม่พบรายการรางวัลใต้หัวตาราง";

// What is wrong with one prize row.
inline constexpr const char* kRankNotNumber = "อันดับต้องเป็นตัวเลข";
inline constexpr const char* kRankNotWhole = "อันดับต้องเป็นเลขจำนวนเต็มตั้งแต่ 1";
inline constexpr const char* kPercentNotNumber = "% ต้องเป็นตัวเลข";
inline constexpr const char* kPercentNotPositive = "% ต้องมากกว่า 0";
inline constexpr const char* kAmountNotNumber = "จำนวนเงินต้องเป็นตัวเลข";
inline constexpr const char* kAmountNegative = "จำนวนเงินติดลบไม่ได้";
inline constexpr const char* kPercentOrAmount = "ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง";

// "แถว <n> (<prize name>): <message>"
std::string prize_row_failure_text(std::size_t row, const std::string& name, const std::string& message);

// A cell read as a number: a number cell, or a text such as "1,200", "35 %" or ".5". A text
// that ended with "%" is a percent number; its value is the number as written.
struct CellNumber {
    enum Kind { number, percent, empty, not_a_number } kind = empty;
    double value = 0;
};
CellNumber cell_to_number(const Cell& cell);

// Reads a prize formula from the first sheet of a workbook: the name beside "ชื่อสูตร" (or the
// file's name), the table under the header row whose first cell holds "ชื่อรางวัล", its columns
// found by their header words, and every named row below checked in turn; the first bad row
// ends the read. Reads only.
Outcome<PrizeFormula> read_prize_formula_xlsx(const std::string& path);

// Reads the formula and stores it in the formula file at the end of the list, in place of any
// stored formula of the same name. Answers the formula read.
Outcome<PrizeFormula> import_prize_formula(App& app, std::string path);

Outcome<void> export_prize_formula_template(App& app, std::string path);

}  // namespace tallyrook
