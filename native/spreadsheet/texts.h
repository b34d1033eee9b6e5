#pragma once

// The texts the spreadsheet commands answer with, each written once; tests compare against these.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "model/texts.h"

namespace tallyrook {

inline constexpr const char* kNoTablesToExport = "ไม่มีตารางให้ส่งออก";

// A file that could not be saved: the step, the writer's or the system's message, the advice.
inline std::string excel_save_failed_text(const Failure& why) {
    return "บันทึกไฟล์ Excel ไม่สำเร็จ (" + why.text + ") — " + write_advice(why, "ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน");
}
inline std::string template_save_failed_text(const Failure& why) {
    return "บันทึกแม่แบบไม่สำเร็จ (" + why.text + ") — " + write_advice(why, "ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน");
}
inline std::string csv_save_failed_text(const Failure& why) {
    return "บันทึกไฟล์ CSV ไม่สำเร็จ (" + why.text + ") — " + write_advice(why, "ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน");
}

// Reading a workbook: no reader took a file whose extension chose none.
inline constexpr const char* kCannotDetectFormat = "Cannot detect file format";
// A workbook saved with a password, whose content is encrypted: the readers' message, and the
// refusal that says in Thai what an official does about it (save a copy without the password).
inline constexpr const char* kPasswordProtected = "the workbook is protected with a password";
inline std::string password_protected_text() {
    return std::string(
               "ไฟล์ Excel นี้ตั้งรหัสผ่านไว้ จึงเปิดอ่านไม่ได้ — เปิดไฟล์ใน Excel แล้วบันทึกสำเนาใหม่โดยไม่ใส่รหัสผ่าน "
               "แล้วเลือกไฟล์สำเนานั้นแทน (") +
           kPasswordProtected + ")";
}
// A workbook that cannot be opened, around the reader's message; one with a password is
// refused with password_protected_text.
inline std::string workbook_open_failure_text(std::string_view reader_message) {
    if (reader_message == kPasswordProtected) return password_protected_text();
    return "เปิดไฟล์ Excel ไม่ได้ (" + std::string(reader_message) + ")";
}
// One sheet that cannot be read, naming it.
inline std::string sheet_read_failure_text(std::string_view sheet, std::string_view reader_message) {
    return "อ่านชีต \"" + std::string(sheet) + "\" ไม่ได้ (" + std::string(reader_message) + ")";
}

// The reader's messages for a workbook that is refused before it costs too much (inside the
// two texts above): what its sheets together would answer, what its parts inflate to, and a path
// that is no file to read.
inline std::string answer_cells_cap_text(std::uint64_t cells) {
    return "ทุกชีตรวมกันเกิน " + std::to_string(cells) + " ช่อง นับตั้งแต่ช่อง A1 ของแต่ละชีต";
}
inline std::string answer_rows_cap_text(std::uint64_t rows) {
    return "ทุกชีตรวมกันเกิน " + std::to_string(rows) + " แถว นับตั้งแต่แถวที่ 1 ของแต่ละชีต";
}
inline std::string answer_text_cap_text(std::uint64_t mib) {
    return "ข้อความในทุกชีตรวมกันเกิน " + std::to_string(mib) + " MiB";
}
inline std::string package_cap_text(std::uint64_t mib) {
    return "ข้อมูลในไฟล์เมื่อคลายการบีบอัดรวมกันเกิน " + std::to_string(mib) + " MiB";
}
inline std::string shared_texts_cap_text(std::uint64_t mib) {
    return "ตารางข้อความที่ชีตใช้ร่วมกันเกิน " + std::to_string(mib) + " MiB";
}
inline std::string package_parts_cap_text(std::uint64_t parts) {
    return "ไฟล์มีส่วนประกอบเกิน " + std::to_string(parts) + " ส่วน";
}
inline constexpr const char* kNotARegularFile = "ไม่ใช่ไฟล์ข้อมูลธรรมดา";

}  // namespace tallyrook
