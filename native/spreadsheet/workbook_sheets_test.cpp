#include "spreadsheet/workbook_sheets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <iostream>
#include <limits>
#include <optional>

#include "testing/hostile_workbooks.h"
#include "testing/other_writers.h"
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

// One empty sheet, then a sheet whose used range is B2:E5: a text, the four kinds of number in
// two rows alike (one row repeated in ods), and a row of cells that read as empty texts (a
// boolean, a date, an error, blanks).
std::vector<FixtureSheet> sample_sheets() {
    std::vector<FixtureCell> cells{text_cell(1, 2, "  สวัสดี  ")};
    for (std::uint32_t row : {2, 3})
        for (auto cell :
             {int_cell(row, 1, 7), real_cell(row, 2, 7.0), real_cell(row, 3, -3.5), real_cell(row, 4, 0.25)})
            cells.push_back(cell);
    for (auto cell : {bool_cell(4, 1, true), date_cell(4, 2), error_cell(4, 3), text_cell(4, 4, "   ")})
        cells.push_back(cell);
    return {{"ว่าง", {}}, {"ข้อมูล", cells}};
}

const json kSampleGrid = json::parse(R"([
  {"name": "ว่าง", "rows": []},
  {"name": "ข้อมูล", "rows": [[], ["", "", "สวัสดี", "", ""], ["", "7", "7", "-3.5", "0.25"], ["", "7", "7", "-3.5", "0.25"],
                               ["", "", "", "", ""]]}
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

// What other programs write and read: stream names in any case, a damaged number format,
// Excel 4's formula records, empty records and shared-string values, rich texts, stored NaNs,
// paragraphs, and chart and macro sheets, each read as those programs read it.
TEST(ReadXlsxSheets, workbooks_as_other_programs_write_them) {
    TempDir dir;
    for (const auto& book : workbooks_as_others_write_them()) {
        book.write(dir.path() / book.file);
        EXPECT_EQ(json::parse(read_sheets(dir.path() / book.file).json), book.answer) << book.file;
    }
}

// Office Open XML saved with a password is an encrypted package inside a compound file: refused
// in Thai, with how to get a file the program can read.
TEST(ReadXlsxSheets, a_workbook_saved_with_a_password_is_refused_with_what_to_do) {
    TempDir dir;
    for (const char* file : {"password.xlsx", "password.xlsb"}) {
        write_compound_file(dir.path() / file, std::string(5000, 'x'), u"EncryptedPackage");
        EXPECT_EQ(read_sheets(dir.path() / file).json, failure(password_protected_text())) << file;
    }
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
    const std::string too_large = answer_cells_cap_text(kMaxAnswerCells);
    // Two real cells at opposite corners of the largest sheet.
    write_raw_xlsx(dir.path() / "corners.xlsx",
                   {{"Big", R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                            R"(<row r="1048576"><c r="XFD1048576"><v>2</v></c></row></sheetData>)"}});
    EXPECT_EQ(read_sheets(dir.path() / "corners.xlsx").json, failure("อ่านชีต \"Big\" ไม่ได้ (" + too_large + ")"));

    write_xlsb_fixture(dir.path() / "corners.xlsb", {{"Big", {int_cell(0, 0, 1), int_cell(1048575, 16383, 2)}}});
    EXPECT_EQ(read_sheets(dir.path() / "corners.xlsb").json, failure("อ่านชีต \"Big\" ไม่ได้ (" + too_large + ")"));

    write_xls_fixture(dir.path() / "corners.xls", {{"Big", {int_cell(0, 0, 1), int_cell(65535, 255, 2)}}});
    EXPECT_EQ(read_sheets(dir.path() / "corners.xls").json, failure("อ่านชีต \"Big\" ไม่ได้ (" + too_large + ")"));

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

// ---- Excel 97-2003 records as writers store them, and damaged ----

std::string cell_head(std::uint32_t row, std::uint32_t col, std::uint32_t format = 0) {
    return le16(row) + le16(col) + le16(format);
}
std::string rk(std::int32_t value, bool hundredths = false) {
    return le32(static_cast<std::uint32_t>(value << 2) | 2 | (hundredths ? 1 : 0));
}
// UTF-16 code units, little-endian.
std::string wide(std::u16string_view text) {
    std::string out;
    for (char16_t u : text) out += le16(u);
    return out;
}
// A formula record with its stored result (eight bytes) and an empty formula.
BiffRecord formula(std::uint32_t row, std::uint32_t col, std::string result, std::uint32_t format = 0) {
    return {0x0006, cell_head(row, col, format) + result + le16(0) + le32(0) + le16(0)};
}
// The stored result of a formula whose result is not a number: its kind, then 0xFFFF at the end.
std::string special_result(char kind, char value = 0) { return std::string{kind, 0, value, 0, 0, 0} + "\xFF\xFF"; }

const BiffRecord kXfGeneral{0x00E0, le16(0) + le16(0) + std::string(16, '\0')};
const BiffRecord kXfCustomDate{0x00E0, le16(0) + le16(164) + std::string(16, '\0')};
const BiffRecord kDateFormat{0x041E, le16(164) + le16(10) + '\0' + "dd/mm/yyyy"};

TEST(ReadXlsxSheets, xls_cells_as_excel_stores_them) {
    TempDir dir;
    // A table of texts split over a CONTINUE record in the middle of a text, whose characters
    // go on there two bytes each, and a text with formatting runs.
    std::vector<BiffRecord> globals{
        kDateFormat,
        kXfGeneral,
        kXfCustomDate,
        {0x00FC, le32(4) + le32(3) + le16(4) + '\x01' + wide(u"ชื่อ") + le16(4) + '\0' + "ab"},
        {0x003C, '\x01' + wide(u"กข") + le16(1) + '\x08' + le16(1) + "x" + le16(0) + le16(0)},
    };
    std::vector<BiffRecord> cells{
        {0x00FD, cell_head(0, 0) + le32(0)},
        {0x00FD, cell_head(0, 1) + le32(1)},
        {0x00FD, cell_head(0, 2) + le32(2)},
        {0x00BD, le16(1) + le16(0) + le16(0) + rk(1) + le16(0) + rk(2) + le16(0) + rk(250, true) + le16(2)},
        formula(2, 0, le_f64(42.5)),
        formula(2, 1, special_result(0)),
        {0x04BC, std::string(10, '\0')},  // a shared formula between the cell and its text
        {0x0207, le16(2) + '\x01' + wide(u"ผล")},
        formula(2, 2, special_result(1, 1)),
        formula(2, 3, special_result(2, 0x2A)),
        formula(2, 4, special_result(3)),
        {0x0203, cell_head(3, 0, 1) + le_f64(45292)},
        formula(3, 1, le_f64(45292), 1),
        {0x0204, cell_head(3, 2) + le16(4) + '\0' + "caf\xE9"},
        // An embedded chart's own records are not the sheet's cells.
        {0x0809, le16(0x0600) + le16(0x0020) + std::string(12, '\0')},
        {0x0203, cell_head(9, 9) + le_f64(1)},
        {0x000A, ""},
    };
    write_raw_xls(dir.path() / "excel.xls", globals, {{"S", cells}});
    auto reply = read_sheets(dir.path() / "excel.xls");
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(json::parse(reply.json), json::parse(R"([{"name": "S", "rows": [
        ["ชื่อ", "abกข", "x", "", ""],
        ["1", "2", "2.5", "", ""],
        ["42.5", "ผล", "", "", ""],
        ["", "", "café", "", ""]]}])"));
}

// An xls file that LibreOffice Calc 7.4 wrote from a sheet of 602 texts: its table of texts runs
// on through two CONTINUE records, texts split across them, and its first two texts, Thai and
// Latin, have three formatting runs each before the next text.
TEST(ReadXlsxSheets, xls_texts_as_libreoffice_writes_them) {
    auto reply = read_sheets(fixture_file("libreoffice-texts.xls"));
    ASSERT_TRUE(reply.ok) << reply.json;
    json rows = json::array({{"ปกติตัวหนาท้าย", "plain bold end"}});
    for (int i = 1; i <= 300; ++i)
        rows.push_back({"แถว " + std::to_string(i) + " นักกีฬาทดสอบ", "row " + std::to_string(i) + " plain ascii text"});
    EXPECT_EQ(json::parse(reply.json), json::array({{{"name", "ข้อความ"}, {"rows", rows}}}));
}

TEST(ReadXlsxSheets, excel_95_texts_are_read_in_their_code_page) {
    TempDir dir;
    // Thai in Windows-874: "ชีต" as the sheet's name, "สวัสดี" in a cell, and a byte that the
    // code page leaves undefined after ก.
    write_raw_xls(dir.path() / "old.xls", {{0x0042, le16(874)}},
                  {{"\xAA\xD5\xB5",
                    {{0x0204, cell_head(0, 0) + le16(6) + "\xCA\xC7\xD1\xCA\xB4\xD5"},
                     formula(0, 1, special_result(0)),
                     {0x0207, le16(2) + "\xA1\xFC"}}}},
                  0x0500);
    auto reply = read_sheets(dir.path() / "old.xls");
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(json::parse(reply.json), json::parse(R"([{"name": "ชีต", "rows": [["สวัสดี", "ก\uFFFD"]]}])"));
}

TEST(ReadXlsxSheets, damaged_xls_files_fail_with_the_readers_message) {
    TempDir dir;
    const std::string open_failure = "เปิดไฟล์ Excel ไม่ได้ (";
    const std::string sheet_failure = "อ่านชีต \"S\" ไม่ได้ (";
    const std::string long_text(30000, 'a');
    std::vector<BiffRecord> many_uses;
    for (std::uint32_t r = 0; r < 2300; ++r) many_uses.push_back({0x00FD, cell_head(r, 0) + le32(0)});
    std::vector<BiffRecord> nested(9, {0x0809, le16(0x0600) + le16(0x0020)});
    struct Case {
        const char* what;
        std::vector<BiffRecord> globals;
        std::vector<RawXlsSheet> sheets;
        std::string expected;
    };
    const Case cases[] = {
        {"a text of the table runs past its records",
         {{0x00FC, le32(1) + le32(1) + le16(9) + '\0' + "abc"}},
         {},
         open_failure + "the workbook's table of texts is damaged)"},
        {"half a character before the next record",
         {{0x00FC, le32(1) + le32(1) + le16(2) + '\x01' + "a"}, {0x003C, '\x01' + wide(u"bc")}},
         {},
         open_failure + "the workbook's table of texts is damaged)"},
        {"a cell names a text the table does not hold",
         {},
         {{"S", {{0x00FD, cell_head(0, 0) + le32(5)}}}},
         sheet_failure + "shared string 5 does not exist)"},
        {"a sheet whose records are not where the list says",
         {{0x0085, le32(999999) + le16(0) + '\x01' + '\0' + "S"}},
         {},
         sheet_failure + "the workbook's sheet list is damaged)"},
        {"a sheet listed at a record that is no BOF (its own entry in the list)",
         {{0x0085, le32(20) + le16(0) + '\x01' + '\0' + "S"}},
         {},
         sheet_failure + "the workbook's sheet list is damaged)"},
        {"two sheets at one place",
         {{0x0085, le32(0) + le16(0) + '\x01' + '\0' + "A"}, {0x0085, le32(0) + le16(0) + '\x01' + '\0' + "B"}},
         {},
         open_failure + "the workbook's sheet list is damaged)"},
        {"a short sheet list entry",
         {{0x0085, le32(0) + le16(0)}},
         {},
         open_failure + "the workbook's sheet list is damaged)"},
        {"a password", {{0x002F, le16(0)}}, {}, password_protected_text()},
        {"a number record without its number",
         {},
         {{"S", {{0x0203, cell_head(0, 0) + "\x01\x02"}}}},
         sheet_failure + "a cell record ends early)"},
        {"a text longer than its record",
         {},
         {{"S", {{0x0204, cell_head(0, 0) + le16(50) + '\0' + "abc"}}}},
         sheet_failure + "a text cell is longer than its record)"},
        {"substreams nested without end",
         {},
         {{"S", nested}},
         sheet_failure + "the sheet nests its records more than 8 levels deep)"},
        {"one long text named by many cells",
         {{0x00FC, le32(2300) + le32(1) + le16(30000) + '\0' + long_text}},
         {{"S", many_uses}},
         sheet_failure + answer_text_cap_text(kMaxAnswerTextBytes >> 20) + ")"},
    };
    fs::path file = dir.path() / "damaged.xls";
    for (const auto& c : cases) {
        write_raw_xls(file, c.globals, c.sheets);
        EXPECT_EQ(read_sheets(file).json, failure(c.expected)) << c.what;
    }

    // Damage to the container of a sheet of 300 numbers: the written file holds one sector of
    // allocation table (stream sectors 2 to 12 chained there), then the directory, whose second
    // entry is the stream's.
    std::vector<BiffRecord> numbers;
    for (std::uint32_t r = 0; r < 300; ++r) numbers.push_back({0x0203, cell_head(r, 0) + le_f64(r)});
    write_raw_xls(file, {}, {{"S", numbers}});
    std::string written;
    {
        std::ifstream in(file, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t last_sector_link = 512 + 4 * 12, stream_size = 1024 + 128 + 0x78;
    struct Patch {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::string expected;
    };
    const Patch patches[] = {
        {"the stream's size cut inside a record", stream_size, 5000,
         sheet_failure + "the workbook stream ends inside a record)"},
        {"a chain of sectors back to its start", last_sector_link, 2,
         open_failure + "the Excel 97-2003 container is damaged)"},
    };
    for (const auto& p : patches) {
        std::string bytes = written;
        bytes.replace(p.at, 4, le32(p.value));
        write_bytes(file, bytes);
        EXPECT_EQ(read_sheets(file).json, failure(p.expected)) << p.what;
    }
}

// A FIFO opened for reading waits for a writer, which may never come, and a worker that opened
// one would wait for good. Both commands that read a workbook the user picked refuse the path of
// a FIFO or a folder before reading anything, with no writer ever coming.
TEST(ReadXlsxSheets, a_path_that_is_no_regular_file_is_refused_without_waiting) {
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe.xlsx", folder = dir.path() / "folder.xlsx";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    FakeHost host;
    host.per_user = dir.path() / "user";
    for (const char* command : {"read_xlsx_sheets", "import_prize_formula"}) {
        for (const auto& path : {fifo, folder}) {
            auto read = std::async(std::launch::async, [&] {
                return invoke(host, command, {{"path", path.string()}}).json;
            });
            // A read that waits for a writer never ends by itself: past 20 seconds, far beyond what
            // the refusal takes, the test stops waiting, fails, and lets it go as a writer would.
            if (read.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
                ADD_FAILURE() << command << " waits for a writer of " << path.filename();
                while (read.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
                    if (int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
            }
            EXPECT_EQ(read.get(), failure(workbook_open_failure_text(kNotARegularFile)))
                << command << " " << path.filename();
        }
    }
}

// Files that ended the whole program inside the reader used before: what is left of their
// records reads as the workbook they were made from, with the bytes the fuzzer changed (a
// shorter sheet name and a changed character in the first, a cell's record type in both).
TEST(ReadXlsxSheets, fuzzed_xls_files_are_read_under_any_name) {
    TempDir dir;
    const std::string table = R"([["ชื่อสูตร", "F", "", ""], ["", "", "", ""], ["HEADER", "อันดับ", "", ""],
                                 ["", "1", "", "2.5"], ["", "", "", ""], ["x", "", "", ""]])";
    auto grid = [&](const char* first_name, const char* header, const char* second_rows) {
        std::string t = table;
        t.replace(t.find("HEADER"), 6, header);
        return json::parse(std::string(R"([{"name": ")") + first_name + R"(", "rows": )" + t +
                           R"(}, {"name": "s2", "rows": )" + second_rows + "}]");
    };
    const json expected[] = {grid("*", "ชื่อรางวั\u3F25", R"([[], ["", "ก"]])"),
                             grid("สูตรรางวัล", "ชื่อรางวัล", R"([["7", ""], ["", "ก"]])")};
    auto files = fuzzed_xls_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const char* name : {"book.xls", "x.csv", "X.XLSX"}) {
            fs::copy_file(files[i], dir.path() / name, fs::copy_options::overwrite_existing);
            auto reply = read_sheets(dir.path() / name);
            ASSERT_TRUE(reply.ok) << files[i].filename() << " as " << name << ": " << reply.json;
            EXPECT_EQ(json::parse(reply.json), expected[i]) << files[i].filename() << " as " << name;
        }
    }
}

// A deflated zip entry inflates to many times its size: the part limit, not the file size,
// bounds what a workbook may ask of memory.
void add_deflated(const fs::path& zip_path, const std::string& name, const std::string& bytes) {
    int error = 0;
    zip_t* archive = zip_open(zip_path.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(ReadXlsxSheets, a_zip_bomb_is_refused_within_bounded_memory) {
    TempDir dir;
    fs::path bomb = dir.path() / "bomb.xlsx";
    // A sheet part that inflates to three times the part limit, from a few hundred KB.
    write_raw_xlsx(bomb, {{"Bomb", ""}});
    add_deflated(bomb, "xl/worksheets/sheet1.xml",
                 "<worksheet><sheetData>" + std::string(3 * kMaxPartBytes, ' ') + "</sheetData></worksheet>");
    ASSERT_LT(fs::file_size(bomb), kMaxPartBytes / 64);

    // In a child whose address space allows far less than the inflated part.
    auto read = read_in_child(bomb, 2 * kMaxPartBytes, 60);
    EXPECT_EQ(read.answer,
              json(sheet_read_failure_text("Bomb", "part xl/worksheets/sheet1.xml is larger than 64 MiB uncompressed"))
                  .dump());
}

// Memory grows with the cells that hold values, not with the markup around them nor with what
// a few bytes can stand for: workbooks within the part limit, read in a child that may use
// 256 MB, answer their grid or a refusal.
TEST(ReadXlsxSheets, workbooks_within_the_caps_are_read_in_bounded_memory) {
    TempDir dir;
    // `head`, then `empty` repeated to just under the part limit, then `tail`.
    auto part = [](const std::string& head, const std::string& empty, const std::string& tail) {
        const std::size_t size = (kMaxPartBytes - (1 << 20)) / empty.size() * empty.size();
        std::string filler = empty;
        while (filler.size() < size) filler += filler;
        filler.resize(size);
        return head + filler + tail;
    };
    auto repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    const std::string cells = R"(<sheetData><row r="1"><c r="A1"><v>7</v></c><c r="B1" t="s"><v>0</v></c>)";
    const std::string ods_head =
        R"(<office:document-content><office:body><office:spreadsheet><table:table table:name="S">)"
        R"(<table:table-row><table:table-cell office:value-type="float" office:value="7"/>)"
        R"(<table:table-cell office:value-type="string"><text:p>ก)";
    const std::string ods_tail =
        "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
        "</office:document-content>";
    const json grid = json::parse(R"([{"name": "S", "rows": [["7", "ก"]]}])");
    const json too_much_text = sheet_read_failure_text("S", answer_text_cap_text(kMaxAnswerTextBytes >> 20));

    // A sheet, a shared-string table and an OpenDocument sheet of empty elements.
    write_raw_xlsx(dir.path() / "sheet.xlsx", {{"S", ""}}, "<si><t>ก</t></si>");
    add_deflated(dir.path() / "sheet.xlsx", "xl/worksheets/sheet1.xml",
                 part("<worksheet>" + cells, "<c/>", "</row></sheetData></worksheet>"));
    write_raw_xlsx(dir.path() / "strings.xlsx", {{"S", cells + "</row></sheetData>"}}, "<si><t>ก</t></si>");
    add_deflated(dir.path() / "strings.xlsx", "xl/sharedStrings.xml",
                 part("<sst><si><t>ก</t></si>", "<si/>", "</sst>"));
    write_zip(dir.path() / "sheet.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    add_deflated(dir.path() / "sheet.ods", "content.xml",
                 part(ods_head + "</text:p></table:table-cell>", "<table-cell/>",
                      "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>"));

    // A long shared string in many cells, and runs of spaces that an element stands for.
    write_raw_xlsx(dir.path() / "shared.xlsx",
                   {{"S", "<sheetData><row>" + repeat(R"(<c t="s"><v>0</v></c>)", 300) + "</row></sheetData>"}},
                   "<si><t>" + std::string(1 << 20, 'x') + "</t></si>");
    write_zip(dir.path() / "spaces.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    add_deflated(dir.path() / "spaces.ods", "content.xml",
                 ods_head + repeat(R"(<text:s text:c="1024"/>)", 300000) + ods_tail);

    // A start tag that the parser has to hold whole.
    write_raw_xlsx(dir.path() / "tag.xlsx", {{"S", ""}});
    add_deflated(
        dir.path() / "tag.xlsx", "xl/worksheets/sheet1.xml",
        R"(<worksheet><sheetData><row r="1" x=")" + std::string(40 << 20, 'a') + R"("/></sheetData></worksheet>)");

    // Sheets each within the limits whose grids or texts together go beyond one sheet's.
    const std::string tall = R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                             R"(<row r="400000"><c r="A400000"><v>2</v></c></row></sheetData>)";
    write_raw_xlsx(dir.path() / "tall.xlsx", {{"S1", tall}, {"S2", tall}, {"S3", tall}, {"S4", tall}});
    const std::string wordy =
        R"(<sheetData><row><c t="inlineStr"><is><t>)" + std::string(20 << 20, 'x') + "</t></is></c></row></sheetData>";
    write_raw_xlsx(dir.path() / "wordy.xlsx", {{"S1", wordy}, {"S2", wordy}});

    const std::pair<const char*, json> cases[] = {
        {"tall.xlsx", sheet_read_failure_text("S3", answer_rows_cap_text(kMaxAnswerRows))},
        {"wordy.xlsx", sheet_read_failure_text("S2", answer_text_cap_text(kMaxAnswerTextBytes >> 20))},
        {"sheet.xlsx", grid},
        {"strings.xlsx", grid},
        {"sheet.ods", grid},
        {"shared.xlsx", too_much_text},
        {"spaces.ods", too_much_text},
        {"tag.xlsx",
         sheet_read_failure_text("S", "xl/worksheets/sheet1.xml needs more than 32 MiB of memory to parse")},
    };
    for (const auto& [file, answer] : cases) {
        auto read = read_in_child(dir.path() / file, 256 << 20, 60);
        EXPECT_EQ(read.answer, answer.dump()) << file << " within 256 MB";
        std::cout << file << ": peak " << read.peak_mb << " MB resident above the start\n";
    }
    // As many cells as the answer may hold, each a text of its own.
    write_repeated_texts_workbook(dir.path() / "full.ods", 1'000'000);
    auto read = read_in_child(dir.path() / "full.ods", 256 << 20, 60);
    ASSERT_EQ(read.end, ChildRead::End::answered) << "full.ods within 256 MB";
    EXPECT_TRUE(read.answer.starts_with(R"([{"name":"S","rows":[["0xxxxxxxxxxxxxxxxxxxxxxx",)"))
        << read.answer.substr(0, 200);
    std::cout << "full.ods: peak " << read.peak_mb << " MB resident above the start\n";
}

// Files of a few kilobytes whose sheets each answer a million empty rows above their only cell,
// files whose sheets each cost the walk of a whole part, and styles whose records each cost work
// over all the formats before them were it not for one table built once: in every format, each
// is answered or refused by a child that may use 256 MB and ten seconds of processor time.
TEST(ReadXlsxSheets, no_workbook_costs_more_than_the_caps_allow) {
    TempDir dir;
    using F = WorkbookFormat;
    const std::string too_many_rows = answer_rows_cap_text(kMaxAnswerRows);
    const std::string unpacked_too_much = package_cap_text(kMaxPackageBytes >> 20);
    json tables = json::array();
    for (int i = 1; i <= 2000; ++i) tables.push_back({{"name", "S" + std::to_string(i)}, {"rows", {{"1"}}}});
    struct Case {
        const char* file;
        F format;
        void (*write)(const fs::path&, F, int);
        int size;
        json answer;
    };
    const Case cases[] = {
        {"far", F::xlsx, write_far_cell_workbook, 20, sheet_read_failure_text("S2", too_many_rows)},
        {"far", F::xlsb, write_far_cell_workbook, 20, sheet_read_failure_text("S2", too_many_rows)},
        {"far", F::ods, write_far_cell_workbook, 20, sheet_read_failure_text("S2", too_many_rows)},
        // 16 sheets of 65,536 rows fill the answer.
        {"far", F::xls, write_far_cell_workbook, 200, sheet_read_failure_text("S17", too_many_rows)},
        {"shared", F::xlsx, write_shared_part_workbook, 200, sheet_read_failure_text("S3", unpacked_too_much)},
        {"shared", F::xlsb, write_shared_part_workbook, 200, sheet_read_failure_text("S3", unpacked_too_much)},
        // All tables share one part, which is walked once.
        {"shared", F::ods, write_shared_part_workbook, 2000, tables},
        {"shared", F::xls, write_shared_part_workbook, 10000,
         sheet_read_failure_text("S1", "a record of the sheet runs into the next sheet's records")},
        // 100,000 number formats, each followed by a cell format that uses it, in 400 KB.
        {"formats", F::xlsb, write_alternating_formats_workbook, 100'000,
         json::parse(R"([{"name": "S", "rows": [[""]]}])")},
    };
    for (const auto& c : cases) {
        fs::path file = dir.path() / (std::string(c.file) + "." + extension_of(c.format));
        c.write(file, c.format, c.size);
        auto read = read_in_child(file, 256 << 20, 10);
        EXPECT_EQ(read.end, ChildRead::End::answered) << file.filename() << " of " << fs::file_size(file) << " bytes";
        if (read.end == ChildRead::End::answered) {
            EXPECT_EQ(json::parse(read.answer), c.answer) << file.filename();
        }
        std::cout << file.filename() << ": " << fs::file_size(file) << " bytes, peak " << read.peak_mb << " MB, "
                  << read.cpu_seconds << " s\n";
    }
}

// The caps hold to the byte and to the sheet: texts (a control character counted as its escape
// of six bytes) and sheet names that together fill the answer to its last byte are answered, one
// byte more of either is refused, and so is one sheet more than a workbook may list, in every
// format.
TEST(ReadXlsxSheets, the_caps_hold_to_the_last_byte_and_sheet) {
    TempDir dir;
    using F = WorkbookFormat;
    // A sheet of one text that takes `bytes` of the answer: control characters, then letters.
    auto one_text = [](std::string name, std::uint64_t bytes) {
        return [=](const fs::path& p) {
            std::string text(bytes / 6, '\x01');
            text.append(bytes % 6, 'x');
            write_raw_package(p, PackageForm::binary,
                              {{name, "worksheet",
                                xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) +
                                    xlsb_bytes(0x06, le32(0) + le32(0) + wide_text(text))}});
        };
    };
    const std::uint64_t all_but_a_name = kMaxAnswerTextBytes - 1;
    const std::string too_much_text = answer_text_cap_text(kMaxAnswerTextBytes >> 20);
    const std::string too_many_rows = answer_rows_cap_text(kMaxAnswerRows);
    struct Case {
        std::string file;
        std::function<void(const fs::path&)> write;
        std::optional<std::string> failure;  // none: answered
    };
    std::vector<Case> cases = {
        {"full.xlsb", one_text("S", all_but_a_name), std::nullopt},
        {"text-beyond.xlsb", one_text("S", all_but_a_name + 1), sheet_read_failure_text("S", too_much_text)},
        {"name-beyond.xlsb", one_text("SS", all_but_a_name), sheet_read_failure_text("SS", too_much_text)},
    };
    for (F format : {F::xls, F::xlsx, F::xlsb, F::ods}) {
        // Each sheet answers so many rows that the answer is full after the first (the first 16 in
        // xls): the most sheets open, and one more does not.
        const std::string ext = extension_of(format);
        auto sheets = [format](int n) { return [=](const fs::path& p) { write_far_cell_workbook(p, format, n); }; };
        cases.push_back({"most." + ext, sheets(static_cast<int>(kMaxSheets)),
                         sheet_read_failure_text(format == F::xls ? "S17" : "S2", too_many_rows)});
        cases.push_back({"beyond." + ext, sheets(static_cast<int>(kMaxSheets) + 1),
                         workbook_open_failure_text(too_many_sheets_text())});
    }
    for (const auto& c : cases) {
        c.write(dir.path() / c.file);
        auto reply = read_sheets(dir.path() / c.file);
        // An answer of 32 MiB is told by its start.
        if (c.failure)
            EXPECT_TRUE(reply.json == failure(*c.failure)) << c.file << ": " << reply.json.substr(0, 200);
        else
            EXPECT_TRUE(reply.ok) << c.file << ": " << reply.json.substr(0, 200);
    }
}

// What the parser never follows: entities (declared inside or fetched from outside the file),
// elements nested beyond any sheet's need, more sheets than any workbook needs, and
// relationship targets that climb out of the package.
TEST(ReadXlsxSheets, markup_beyond_what_a_workbook_needs_is_refused) {
    TempDir dir;
    std::string laughs = R"(<!DOCTYPE worksheet [<!ENTITY a "ha"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
                         R"(<worksheet><sheetData><row><c t="str"><v>&b;</v></c></row></sheetData></worksheet>)";
    write_raw_xlsx(dir.path() / "laughs.xlsx", {{"S", ""}});
    add_deflated(dir.path() / "laughs.xlsx", "xl/worksheets/sheet1.xml", laughs);
    write_raw_xlsx(dir.path() / "external.xlsx", {{"S", ""}});
    add_deflated(dir.path() / "external.xlsx", "xl/worksheets/sheet1.xml",
                 R"(<!DOCTYPE worksheet [<!ENTITY x SYSTEM "file:///etc/passwd">]><worksheet>&x;</worksheet>)");
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    write_raw_xlsx(dir.path() / "deep.xlsx", {{"S", "<sheetData>" + deep}});
    std::string sheets = "<workbook><sheets>";
    for (std::size_t i = 0; i <= kMaxSheets; ++i) sheets += "<sheet/>";
    write_raw_xlsx(dir.path() / "sheets.xlsx", {{"S", ""}});
    add_deflated(dir.path() / "sheets.xlsx", "xl/workbook.xml", sheets + "</sheets></workbook>");
    write_raw_xlsx(dir.path() / "climb.xlsx", {{"S", ""}});
    add_deflated(dir.path() / "climb.xlsx", "xl/_rels/workbook.xml.rels",
                 R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" Target="../../../../etc/passwd"/>)"
                 R"(</Relationships>)");

    const std::pair<const char*, std::string> cases[] = {
        {"laughs.xlsx",
         sheet_read_failure_text("S", "xl/worksheets/sheet1.xml declares an entity, which a workbook never needs")},
        {"external.xlsx",
         sheet_read_failure_text("S", "xl/worksheets/sheet1.xml declares an entity, which a workbook never needs")},
        {"deep.xlsx",
         sheet_read_failure_text("S", "xl/worksheets/sheet1.xml nests elements more than 256 levels deep")},
        {"sheets.xlsx", workbook_open_failure_text("the workbook lists more than 10000 sheets")},
        {"climb.xlsx", sheet_read_failure_text("S", "the workbook has no part etc/passwd")},
    };
    for (const auto& [file, answer] : cases) EXPECT_EQ(read_sheets(dir.path() / file).json, failure(answer)) << file;
}

}  // namespace
}  // namespace tallyrook
