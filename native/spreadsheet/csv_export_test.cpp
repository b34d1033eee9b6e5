/*
 * Runs the export against a fake host and a temporary folder, checking the bytes on disk and the
 * failure text.
 */
#include "spreadsheet/csv_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
    // Without binary mode, some platforms would turn \r\n into \n and hide a difference.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CsvExport, writes_the_byte_order_mark_then_the_content_byte_for_byte) {
    testing::FakeHost host;
    testing::TempDir dir;
    const std::string bom = "\xEF\xBB\xBF";
    // An empty text still yields the three mark bytes, and one that already begins with a mark
    // ends up with two.
    const std::string contents[] = {
        "",
        bom + "a,b\n",
        "\u0E0A\u0E37\u0E48\u0E2D,\u0E04\u0E30\u0E41\u0E19\u0E19\r\n\u0E2A\u0E21\u0E0A\u0E32\u0E22,12\r\n\"x, y\",\r\n",
        "no final break\n\nlast",
    };
    fs::path path = dir.path() / "export.csv";
    // One path serves every case, so later passes overwrite an existing file.
    for (const auto& content : contents) {
        ASSERT_TRUE(export_csv(host, path.string(), content).ok());
        EXPECT_EQ(file_bytes(path), bom + content);
    }
    // Each export replaced the file whole and left nothing else in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(CsvExport, a_missing_folder_fails_with_the_system_message) {
    testing::FakeHost host;
    testing::TempDir dir;
    // The folder `missing` is never created.
    auto result = export_csv(host, (dir.path() / "missing" / "x.csv").string(), "a");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(),
              "บันทึกไฟล์ CSV ไม่สำเร็จ (No such file or directory (os error 2)) — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน");
}

}  // namespace
}  // namespace tallyrook
