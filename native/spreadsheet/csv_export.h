#pragma once

#include <string>

#include "core/host.h"
#include "core/outcome.h"

namespace tallyrook {

inline constexpr const char* kCsvSaveFailedBefore = "บันทึกไฟล์ CSV ไม่สำเร็จ (";
inline constexpr const char* kCsvSaveFailedAfter = ") — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน";

// Stores a CSV text the page composed: the UTF-8 byte-order mark (so spreadsheet programs read
// the Thai text as UTF-8), then the text byte for byte. The file replaces `path` whole, through a
// temporary file in the same folder, so a failure leaves an earlier file there as it was.
Outcome<void> export_csv(Host& host, std::string path, std::string content);

}  // namespace tallyrook
