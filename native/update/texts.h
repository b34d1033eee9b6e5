#pragma once

// The texts the update commands answer with, each written once; tests compare against these.

#include <string>
#include <string_view>

namespace tallyrook {

// check_update
inline constexpr const char* kManifestInvalid = "ไฟล์รายการอัปเดตไม่ถูกต้อง";
inline constexpr const char* kManifestNotFromPublisher = "ไฟล์อัปเดตไม่ได้มาจาก Tallyrook — ไม่ติดตั้ง";

// install_update
inline constexpr const char* kInstallBodyNotBytes = "ข้อมูลไฟล์อัปเดตไม่ถูกต้อง";
inline constexpr const char* kNoUpdateChecked = "ยังไม่ได้ตรวจหาเวอร์ชันใหม่";
inline constexpr const char* kDownloadDamaged = "ไฟล์อัปเดตโหลดมาไม่ครบหรือเสีย — ลองอัปเดตใหม่อีกครั้ง";
inline constexpr const char* kNotAProgramForThisComputer = "ไฟล์อัปเดตไม่ใช่โปรแกรมสำหรับเครื่องนี้ — ไม่ติดตั้ง";

// The steps of putting the new program file in place, as a failure text names them.
inline constexpr const char* kStepWriteUpdate = "บันทึกไฟล์อัปเดต";
inline constexpr const char* kStepSwapProgram = "สลับไฟล์โปรแกรม";

// "<step>ไม่ได้ — โฟลเดอร์โปรแกรมไม่ให้เขียนไฟล์ (...)" when the system refused access, else
// "<step>ไม่ได้ (<system's text>)".
inline std::string step_failed_text(std::string_view step, bool access_refused, std::string_view os_text) {
    if (access_refused)
        return std::string(step) +
               "ไม่ได้ — โฟลเดอร์โปรแกรมไม่ให้เขียนไฟล์ (ย้ายโฟลเดอร์โปรแกรมไปไว้ที่ Desktop / Documents แล้วลองใหม่)";
    return std::string(step) + "ไม่ได้ (" + std::string(os_text) + ")";
}

inline std::string relaunch_failed_text(std::string_view os_text) {
    return "เปิดโปรแกรมใหม่ไม่ได้ (" + std::string(os_text) + ") — เปิดเองได้เลย อัปเดตเสร็จแล้ว";
}

}  // namespace tallyrook
