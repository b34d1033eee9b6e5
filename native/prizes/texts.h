#pragma once

// The texts the prize commands answer with, each written once; tests compare against these.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallyrook {

// Sponsors.
inline constexpr const char* kSponsorNameMissingText = "กรุณากรอกชื่อผู้สนับสนุนให้ครบทุกแถว";
inline std::string negative_sponsor_amount_text(std::string_view name) {
    return "จำนวนเงินของ \"" + std::string(name) + "\" ติดลบไม่ได้";
}

// Prize configurations: the registration fee total, fee per person × persons counted, does not
// fit in a 64-bit integer.
inline std::string registration_fee_overflow_text(std::int64_t fee_per_person, std::int64_t athlete_count) {
    return "ค่าสมัครรวม (" + std::to_string(fee_per_person) + " × " + std::to_string(athlete_count) +
           ") มากเกินกว่าที่บันทึกได้ — ตรวจค่าสมัครต่อคนและจำนวนคน";
}

// Prize lists: what is wrong with a prize row.
inline constexpr const char* kPrizeNameMissingText = "กรุณาตั้งชื่อรางวัลให้ครบทุกแถว";
inline constexpr const char* kGateInOneNameMissingText = "กรุณาใส่รายละเอียดรางวัล Gate in One ให้ครบ";
inline constexpr const char* kNoGateChosenText = "เลือกเกทที่ได้รับรางวัล Gate in One อย่างน้อย 1 เกท";
inline std::string negative_prize_amount_text(std::string_view name) {
    return "จำนวนเงินของรางวัล \"" + std::string(name) + "\" ติดลบไม่ได้";
}
inline std::string bad_prize_source_text(std::string_view source) { return "แหล่งเงินไม่ถูกต้อง: " + std::string(source); }

// The prize-formula file.
inline std::string unreadable_formula_file_text(std::string_view reader_message) {
    return "อ่านไฟล์ prize-formulas.json ไม่ได้ (" + std::string(reader_message) + ") — ลบไฟล์นี้แล้วนำเข้าสูตรใหม่";
}

// The prize-formula workbook.
inline constexpr const char* kWorkbookHasNoSheet = "ไฟล์ Excel ไม่มีชีต";
inline constexpr const char* kNoFormulaName = "ไม่พบชื่อสูตร — กรอกช่องข้าง \"ชื่อสูตร\" ในแถวแรก";
inline constexpr const char* kNoPrizeHeader = "ไม่พบหัวตาราง \"ชื่อรางวัล\" — ใช้แม่แบบจากปุ่ม \"ดาวน์โหลดแม่แบบ Excel\"";
inline constexpr const char* kNoPrizeRows = "ไม่พบรายการรางวัลใต้หัวตาราง";
// What is wrong with one prize row of the workbook.
inline constexpr const char* kRankNotNumber = "อันดับต้องเป็นตัวเลข";
inline constexpr const char* kRankNotWhole = "อันดับต้องเป็นเลขจำนวนเต็มตั้งแต่ 1";
inline constexpr const char* kPercentNotNumber = "% ต้องเป็นตัวเลข";
inline constexpr const char* kPercentNotPositive = "% ต้องมากกว่า 0";
inline constexpr const char* kAmountNotNumber = "จำนวนเงินต้องเป็นตัวเลข";
inline constexpr const char* kAmountNegative = "จำนวนเงินติดลบไม่ได้";
inline constexpr const char* kPercentOrAmount = "ใส่ % หรือ จำนวนเงิน (บาท) อย่างใดอย่างหนึ่ง";
// "แถว <n> (<prize name>): <message>"
inline std::string prize_row_failure_text(std::size_t row, std::string_view name, std::string_view message) {
    return "แถว " + std::to_string(row) + " (" + std::string(name) + "): " + std::string(message);
}

}  // namespace tallyrook
