#pragma once

// The texts the spreadsheet commands answer with, each written once; tests compare against these.

#include <string>
#include <string_view>

namespace tallyrook {

inline constexpr const char* kNoTablesToExport = "ไม่มีตารางให้ส่งออก";

inline std::string excel_save_failed_text(std::string_view reason) {
    return "บันทึกไฟล์ Excel ไม่สำเร็จ (" + std::string(reason) + ") — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน";
}
inline std::string template_save_failed_text(std::string_view reason) {
    return "บันทึกแม่แบบไม่สำเร็จ (" + std::string(reason) + ") — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน";
}
inline std::string csv_save_failed_text(std::string_view reason) {
    return "บันทึกไฟล์ CSV ไม่สำเร็จ (" + std::string(reason) + ") — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน";
}

// Reading a workbook: no reader took a file whose extension chose none.
inline constexpr const char* kCannotDetectFormat = "Cannot detect file format";
// A workbook that cannot be opened, around the reader's message.
inline std::string workbook_open_failure_text(std::string_view reader_message) {
    return "เปิดไฟล์ Excel ไม่ได้ (" + std::string(reader_message) + ")";
}
// One sheet that cannot be read, naming it.
inline std::string sheet_read_failure_text(std::string_view sheet, std::string_view reader_message) {
    return "อ่านชีต \"" + std::string(sheet) + "\" ไม่ได้ (" + std::string(reader_message) + ")";
}

}  // namespace tallyrook
