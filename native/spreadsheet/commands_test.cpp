/*
 * Runs both export commands by name with JSON arguments and checks the replies and the files left
 * in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SpreadsheetCommands, exports_arrive_through_the_command_bridge) {
    testing::FakeHost host;
    testing::TempDir dir;

    auto csv = dir.path() / "list.csv";
    auto reply = testing::invoke(host, "export_csv", {{"path", csv.string()}, {"content", "a,b\r\n"}});
    EXPECT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.json, "null");
    // The content passed in has no byte order mark; the export puts the UTF-8 bytes EF BB BF
    // before it.
    EXPECT_EQ(file_bytes(csv),
              "\xEF\xBB\xBF"
              "a,b\r\n");

    auto xlsx = dir.path() / "list.xlsx";
    reply = testing::invoke(
        host, "export_xlsx",
        {{"path", xlsx.string()},
         {"sheets",
          json::array({{{"name", "S"}, {"title", {"T"}}, {"headers", {"a"}}, {"rows", {{1, "x", nullptr}}}}})}});
    EXPECT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.json, "null");
    // An XLSX file is a ZIP archive, which begins with the letters PK.
    EXPECT_EQ(file_bytes(xlsx).substr(0, 2), "PK");

    // An empty sheet list fails, and the error is a JSON string, hence the quotes inside the raw
    // literal.
    reply = testing::invoke(host, "export_xlsx", {{"path", xlsx.string()}, {"sheets", json::array()}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, R"("ไม่มีตารางให้ส่งออก")");
}

}  // namespace
}  // namespace tallyrook
