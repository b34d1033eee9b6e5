#pragma once

// The texts the spreadsheet commands answer with, each written once; tests compare against these.

#include <string>
#include <string_view>

namespace tallyrook {

inline constexpr const char* kNoTablesToExport = "ไม่มีตารางให้ส่งออก";

inline std::string excel_save_failed_text(std::string_view reason) {
    return "บันทึกไฟล์ Excel ไม่สำเร็จ (" + std::string(reason) + ") — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน";
}
inline std::string csv_save_failed_text(std::string_view reason) {
    return "บันทึกไฟล์ CSV ไม่สำเร็จ (" + std::string(reason) + ") — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน";
}

}  // namespace tallyrook
