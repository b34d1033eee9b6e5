#include "spreadsheet/workbook_sheets.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "testing/test_support.h"
#include "testing/workbook_fixtures.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace testing;

Reply read_sheets(const fs::path& path) {
    FakeHost host;
    return invoke(host, "read_xlsx_sheets", {{"path", path.string()}});
}

std::string failure(const std::string& text) { return json(text).dump(); }

TEST(CellToText, each_kind_of_cell) {
    struct Case {
        Cell cell;
        std::string text;
    };
    const double two_to_63 = 9223372036854775808.0;
    const Case cases[] = {
        {Cell::of_integer(7), "7"},
        {Cell::of_integer(-12), "-12"},
        {Cell::of_real(7.0), "7"},
        {Cell::of_real(-0.0), "0"},
        {Cell::of_real(-3.5), "-3.5"},
        {Cell::of_real(0.25), "0.25"},
        {Cell::of_real(0.1), "0.1"},
        {Cell::of_real(0.0000001), "0.0000001"},
        {Cell::of_real(1e15), "1000000000000000"},
        {Cell::of_real(1.5e-10), "0.00000000015"},
        {Cell::of_real(1e20), "9223372036854775807"},
        {Cell::of_real(two_to_63), "9223372036854775807"},
        {Cell::of_real(-1e300), "-9223372036854775808"},
        {Cell::of_real(-two_to_63), "-9223372036854775808"},
        {Cell::of_text("  สวัสดี\u00A0\u3000"), "สวัสดี"},
        {Cell::of_text(" \t "), ""},
        {Cell::of(CellKind::boolean), ""},
        {Cell::of(CellKind::date_time), ""},
        {Cell::of(CellKind::error), ""},
        {Cell{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_to_text(c.cell), c.text) << c.text;
}

// One empty sheet, then a sheet whose used range is B2:E4: a text, the four kinds of number,
// and a row of cells that read as empty texts (a boolean, a date, an error, blanks).
std::vector<FixtureSheet> sample_sheets() {
    return {
        {"ว่าง", {}},
        {"ข้อมูล",
         {text_cell(1, 2, "  สวัสดี  "), int_cell(2, 1, 7), real_cell(2, 2, 7.0), real_cell(2, 3, -3.5),
          real_cell(2, 4, 0.25), bool_cell(3, 1, true), date_cell(3, 2), error_cell(3, 3), text_cell(3, 4, "   ")}}};
}

const json kSampleGrid = json::parse(R"([
  {"name": "ว่าง", "rows": []},
  {"name": "ข้อมูล", "rows": [[], ["", "", "สวัสดี", "", ""], ["", "7", "7", "-3.5", "0.25"], ["", "", "", "", ""]]}
])");

TEST(ReadXlsxSheets, every_format_gives_the_same_grid) {
    TempDir dir;
    struct Format {
        const char* file;
        void (*write)(const fs::path&, const std::vector<FixtureSheet>&);
    };
    for (auto [file, write] : {Format{"book.xlsx", write_xlsx_fixture}, Format{"book.xls", write_xls_fixture},
                               Format{"book.xlsb", write_xlsb_fixture}, Format{"book.ods", write_ods_fixture}}) {
        write(dir.path() / file, sample_sheets());
        auto reply = read_sheets(dir.path() / file);
        ASSERT_TRUE(reply.ok) << file << ": " << reply.json;
        EXPECT_EQ(json::parse(reply.json), kSampleGrid) << file;
    }
}

TEST(ReadXlsxSheets, the_extension_as_written_chooses_the_reader) {
    TempDir dir;
    write_xlsx_fixture(dir.path() / "upper.XLSX", sample_sheets());
    write_ods_fixture(dir.path() / "sheet.data", sample_sheets());
    write_xlsx_fixture(dir.path() / "misnamed.xls", sample_sheets());
    write_bytes(dir.path() / "list.csv", "a,b\n1,2\n");

    // Other extensions go through the trials in order.
    for (const char* file : {"upper.XLSX", "sheet.data"}) {
        auto reply = read_sheets(dir.path() / file);
        ASSERT_TRUE(reply.ok) << file << ": " << reply.json;
        EXPECT_EQ(json::parse(reply.json), kSampleGrid) << file;
    }
    EXPECT_EQ(read_sheets(dir.path() / "list.csv").json, failure("เปิดไฟล์ Excel ไม่ได้ (Cannot detect file format)"));
    EXPECT_EQ(read_sheets(dir.path() / "misnamed.xls").json,
              failure("เปิดไฟล์ Excel ไม่ได้ (not an Excel 97-2003 workbook)"));
    EXPECT_EQ(read_sheets(dir.path() / "missing.xlsx").json,
              failure("เปิดไฟล์ Excel ไม่ได้ (No such file or directory (os error 2))"));
}

TEST(ReadXlsxSheets, xlsx_cells_as_other_writers_store_them) {
    TempDir dir;
    // A claimed dimension and a formatted empty cell do not widen the range; cells and rows
    // without references follow the one before; runs, escapes and error values.
    write_raw_xlsx(
        dir.path() / "raw.xlsx",
        {{"S", R"(<dimension ref="A1:XFD1048576"/><sheetData>)"
               R"(<row r="2"><c r="B2" s="1"/><c r="C2" t="inlineStr"><is><r><t>ab</t></r>)"
               R"(<r><t xml:space="preserve"> </t></r><r><t>c_x0041_</t></r><rPh><t>x</t></rPh></is></c></row>)"
               R"(<row><c t="e"><v>#N/A</v></c><c><v>2.5</v></c><c t="s"><v>0</v></c></row>)"
               R"(</sheetData>)"}},
        "<si><r><t>ก</t></r><r><t>ข</t></r></si>");
    auto reply = read_sheets(dir.path() / "raw.xlsx");
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(json::parse(reply.json),
              json::parse(R"([{"name": "S", "rows": [[], ["", "", "ab cA"], ["", "2.5", "กข"]]}])"));
}

TEST(ReadXlsxSheets, a_sheet_that_cannot_be_read_fails_the_whole_read_by_name) {
    TempDir dir;
    write_raw_xlsx(dir.path() / "bad.xlsx",
                   {{"One", R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"},
                    {"Two", R"(<sheetData><row r="1"><c r="A1" t="s"><v>5</v></c></row></sheetData>)"}});
    EXPECT_EQ(read_sheets(dir.path() / "bad.xlsx").json,
              failure("อ่านชีต \"Two\" ไม่ได้ (shared string 5 does not exist)"));

    // Text nested far deeper than any program writes it is refused, not followed down.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<text:span>";
    deep += "x";
    for (int i = 0; i < 100000; ++i) deep += "</text:span>";
    write_zip(
        dir.path() / "deep.ods",
        {{"content.xml", R"(<office:document-content><office:body><office:spreadsheet><table:table table:name="S">)"
                         R"(<table:table-row><table:table-cell office:value-type="string"><text:p>)" +
                             deep +
                             "</text:p></table:table-cell></table:table-row></table:table>"
                             "</office:spreadsheet></office:body></office:document-content>"}});
    EXPECT_EQ(read_sheets(dir.path() / "deep.ods").json,
              failure("อ่านชีต \"S\" ไม่ได้ (the sheet nests its content more than 32 levels deep)"));
}

TEST(ReadXlsxSheets, sheets_beyond_the_cell_limit_are_refused_in_every_format) {
    TempDir dir;
    const std::string too_large = "the sheet spans more than 1000000 cells";
    // Two real cells at opposite corners of the largest sheet.
    write_raw_xlsx(dir.path() / "corners.xlsx",
                   {{"Big", R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                            R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row></sheetData>)"}});
    EXPECT_EQ(read_sheets(dir.path() / "corners.xlsx").json, failure("อ่านชีต \"Big\" ไม่ได้ (" + too_large + ")"));

    write_xlsb_fixture(dir.path() / "corners.xlsb", {{"Big", {int_cell(0, 0, 1), int_cell(1048575, 16383, 2)}}});
    EXPECT_EQ(read_sheets(dir.path() / "corners.xlsb").json, failure("อ่านชีต \"Big\" ไม่ได้ (" + too_large + ")"));

    // freexl would lay out the whole grid when it opens the file, so the file is refused first.
    write_xls_fixture(dir.path() / "corners.xls", {{"Big", {int_cell(0, 0, 1), int_cell(65535, 255, 2)}}});
    EXPECT_EQ(read_sheets(dir.path() / "corners.xls").json,
              failure("เปิดไฟล์ Excel ไม่ได้ (sheet \"Big\": " + too_large + ")"));

    // A value repeated over every cell of every row.
    write_zip(
        dir.path() / "repeated.ods",
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml",
          R"(<office:document-content xmlns:office="o" xmlns:table="t"><office:body><office:spreadsheet>)"
          R"(<table:table table:name="Big"><table:table-row table:number-rows-repeated="1048576">)"
          R"(<table:table-cell office:value-type="float" office:value="1" table:number-columns-repeated="16384"/>)"
          R"(</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>)"}});
    EXPECT_EQ(read_sheets(dir.path() / "repeated.ods").json, failure("อ่านชีต \"Big\" ไม่ได้ (" + too_large + ")"));
}

// The virtual memory this process has mapped.
rlim_t mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Reads the workbook with room for two part limits beyond what is mapped already, and exits
// with 0 when the read failed with `expected`. The forked child has no worker threads, so it
// reads on its own thread instead of through the command core.
[[noreturn]] void read_with_memory_budget(const fs::path& path, const std::string& expected) {
    rlim_t budget = mapped_bytes() + 2 * kMaxPartBytes;
    rlimit limit{budget, budget};
    setrlimit(RLIMIT_AS, &limit);
    auto read = read_workbook_sheets(path.string());
    std::_Exit(!read && read.error() == expected ? 0 : 1);
}

TEST(ReadXlsxSheets, a_zip_bomb_is_refused_within_bounded_memory) {
    TempDir dir;
    fs::path bomb = dir.path() / "bomb.xlsx";
    {
        // A sheet part that inflates to three times the part limit, from a few hundred KB.
        std::string sheet = "<worksheet><sheetData>" + std::string(3 * kMaxPartBytes, ' ') + "</sheetData></worksheet>";
        write_raw_xlsx(bomb, {{"Bomb", ""}});
        int error = 0;
        zip_t* archive = zip_open(bomb.c_str(), 0, &error);
        ASSERT_NE(archive, nullptr);
        zip_source_t* source = zip_source_buffer(archive, sheet.data(), sheet.size(), 0);
        zip_int64_t index = zip_file_add(archive, "xl/worksheets/sheet1.xml", source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        ASSERT_EQ(zip_close(archive), 0);
    }
    ASSERT_LT(fs::file_size(bomb), kMaxPartBytes / 64);

    // In a child whose address space allows far less than the inflated part.
    const std::string expected =
        sheet_read_failure_text("Bomb", "part xl/worksheets/sheet1.xml is larger than 64 MiB uncompressed");
    ::testing::FLAGS_gtest_death_test_style = "fast";
    EXPECT_EXIT(read_with_memory_budget(bomb, expected), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tallyrook
