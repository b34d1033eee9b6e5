#pragma once

// The texts the configuration commands answer with, each written once; tests compare against these.

#include <cerrno>
#include <string>
#include <string_view>

#include "core/outcome.h"

namespace tallyrook {

inline constexpr const char* kConfigNotObjectText = "config.json ต้องเป็น object";
inline constexpr const char* kDivisionNeedsLabelText = "รุ่นอายุต้องมีชื่อ";

// config.json could not be read when the configuration is asked for.
inline std::string unreadable_config_text(std::string_view reason) {
    return "อ่านไฟล์ config.json ไม่ได้ (" + std::string(reason) + ") — แก้ไฟล์ให้ถูกต้อง หรือลบทิ้งแล้วเปิดแอปใหม่เพื่อสร้างค่าเริ่มต้น";
}
// config.json could not be read when age divisions are saved into it.
inline std::string unreadable_config_on_save_text(std::string_view reason) {
    return "อ่านไฟล์ config.json ไม่ได้ (" + std::string(reason) + ")";
}
inline std::string bad_division_key_text(std::string_view key) { return "รหัสรุ่นอายุไม่ถูกต้องหรือซ้ำ: " + std::string(key); }
inline std::string division_needs_bound_text(std::string_view label) {
    return std::string(label) + ": ต้องมีอายุต่ำสุดหรือสูงสุด";
}
inline std::string division_age_range_text(std::string_view label) {
    return std::string(label) + ": อายุต้องอยู่ระหว่าง 0-150 ปี";
}
inline std::string division_bounds_reversed_text(std::string_view label) {
    return std::string(label) + ": อายุต่ำสุดมากกว่าอายุสูงสุด";
}

// A path of a file the user chose that holds a NUL character, each shown as "\0".
inline std::string path_with_nul_text(std::string_view path) {
    std::string shown;
    for (char c : path) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return "ชื่อไฟล์มีอักขระ NUL ซึ่งใช้ในชื่อไฟล์ไม่ได้: " + shown;
}
// What an official is told to do about a failed write of a file they chose: a name longer than
// the folder's file system takes is said to be one, whatever `usual` advises for the rest.
inline constexpr const char* kNameTooLongAdvice = "ชื่อไฟล์ยาวเกินกว่าที่ระบบไฟล์ของโฟลเดอร์นี้รับได้ ให้ตั้งชื่อไฟล์ให้สั้นลง";
inline std::string write_advice(const Failure& why, std::string_view usual) {
    return why.os_error == ENAMETOOLONG ? kNameTooLongAdvice : std::string(usual);
}
// A failed write of a file the user chose, answered with the system's text alone (a backup):
// a name too long gets the advice behind it.
inline std::string write_failure_text(const Failure& why) {
    if (why.os_error != ENAMETOOLONG) return why.text;
    return why.text + " — " + kNameTooLongAdvice;
}
// A file the user chose to write that is one of the program's own files.
inline std::string own_file_target_text(std::string_view path) {
    return "ไฟล์นี้เป็นไฟล์ของโปรแกรมเอง บันทึกทับไม่ได้ — เลือกชื่อหรือโฟลเดอร์อื่น: " + std::string(path);
}

}  // namespace tallyrook
