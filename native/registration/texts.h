/*
 * Gives fixed Thai messages as compile-time constants and builds the messages that quote a
 * rejected value as new strings. The builders copy their argument into the result, so a view
 * handed in need not outlive the call. Values go in unchanged, without escaping or shortening.
 */
#pragma once

// The texts the registration commands answer with, each written once; tests compare against these.

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyrook {

inline constexpr const char* kEmptyAthleteNameText = "กรุณากรอกชื่อนักกีฬา";
inline constexpr const char* kAthleteNotFoundText = "ไม่พบนักกีฬาที่ต้องการแก้ไข";
inline constexpr const char* kEmptyTeamNameText = "กรุณาตั้งชื่อทีม/คู่";
inline constexpr const char* kNoMembersText = "กรุณาเลือกสมาชิกอย่างน้อย 1 คน";
inline constexpr const char* kRepeatedMemberText = "มีนักกีฬาซ้ำกันในรายการ กรุณาเลือกคนละคน";
inline constexpr const char* kMemberNotInTournamentText = "มีสมาชิกที่ไม่อยู่ในทัวร์นาเมนต์นี้แล้ว กรุณาเลือกใหม่";
inline constexpr const char* kTeamNotSavedText = "บันทึกทีมไม่สำเร็จ";
inline constexpr const char* kAthleteInTwoGroupsText = "มีนักกีฬาอยู่มากกว่าหนึ่งกลุ่ม";

inline std::string duplicate_name_text(std::string_view name) {
    return "มีชื่อ \"" + std::string(name) + "\" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ";
}
// The name is quoted and the rejected text follows the colon bare, so an empty sex leaves the
// message ending in a colon and a space.
inline std::string import_bad_sex_text(std::string_view name, std::string_view sex) {
    return "เพศของ \"" + std::string(name) + "\" ไม่ถูกต้อง: " + std::string(sex);
}
inline std::string bad_start_course_text(std::string_view course) {
    return "คอร์สเริ่มต้องเป็น A หรือ B (ได้ " + std::string(course) + ")";
}
// Gate 0 gives "เกทเริ่มไม่ถูกต้อง (0)"; a negative number keeps its sign.
inline std::string bad_start_gate_text(std::int64_t gate) { return "เกทเริ่มไม่ถูกต้อง (" + std::to_string(gate) + ")"; }
inline std::string bad_group_sex_text(std::string_view sex) { return "เพศของกลุ่มไม่ถูกต้อง (" + std::string(sex) + ")"; }

}  // namespace tallyrook
