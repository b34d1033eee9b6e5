#pragma once

// The texts the store answers with, each written once; tests compare against these.

#include <string>
#include <string_view>

namespace tallyrook {

inline constexpr const char* kEmptyTournamentNameText = "กรุณาใส่ชื่อทัวร์นาเมนต์";
inline constexpr const char* kNotTournamentFileText = "ไฟล์นี้ไม่ใช่ไฟล์ทัวร์นาเมนต์ของ Tallyrook";

inline std::string bad_format_text(std::string_view format) { return "รูปแบบการแข่งขันไม่ถูกต้อง: " + std::string(format); }
inline std::string bad_sex_text(std::string_view sex) { return "เพศไม่ถูกต้อง: " + std::string(sex); }
inline std::string bad_course_text(std::string_view course) {
    return "คอร์สต้องเป็น A หรือ B (ได้ " + std::string(course) + ")";
}
inline std::string bad_tournament_id_text(std::string_view id) { return "tournament id ไม่ถูกต้อง: " + std::string(id); }
inline std::string tournament_file_missing_text(std::string_view id) {
    return "ไม่พบไฟล์ข้อมูลของทัวร์นาเมนต์นี้ (" + std::string(id) + ".db)";
}
// A backup or restore path that is not absolute would be taken relative to wherever the
// program happens to run; it is refused.
inline std::string relative_path_text(std::string_view path) { return "ตำแหน่งไฟล์ต้องเป็นพาธเต็ม: " + std::string(path); }
inline std::string safety_copy_failed_text(std::string_view reason) {
    return "สำรองไฟล์ทัวร์ก่อนอัปเดตไม่สำเร็จ (" + std::string(reason) + ")";
}

// A file to restore whose copy fails SQLite's integrity check.
inline std::string damaged_file_text(std::string_view detail) {
    return "ไฟล์นี้เสียหาย กู้คืนไม่ได้ (" + std::string(detail) + ")";
}
// A tournament file whose schema holds a trigger or a view: the program makes neither, and either
// could run statements of the file's maker inside ours.
inline std::string untrusted_schema_text(std::string_view object) {
    return "ไฟล์นี้มีทริกเกอร์หรือวิวที่ Tallyrook ไม่ได้สร้าง จึงไม่เปิดใช้ (" + std::string(object) + ")";
}

// Texts of the program's own use of SQLite (the rest of sql_error_text's family).
inline constexpr const char* kNoRowsText = "Query returned no rows";
inline constexpr const char* kExecuteReturnedResultsText = "Execute returned results - did you mean to call query?";
inline constexpr const char* kTransactionEndedText = "transaction already ended";

}  // namespace tallyrook
