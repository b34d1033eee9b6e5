/*
 * Exports workbooks into a temporary folder and checks them by reading the written file back. The
 * fixture's run() saves to one path; read_workbook unzips the parts with libzip, parses them with
 * pugixml and follows workbook, relationships, styles and shared strings into a SheetBack per
 * sheet, which the tests compare by cell reference. The helpers throw on a missing part or index,
 * which GoogleTest reports as a failed test. The failure tests also compare the folder's listing,
 * so a leftover file shows. Number widths are tested without a workbook.
 */
#include "spreadsheet/xlsx_export.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pugixml.hpp>

#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- Reading a written workbook back: unzip the parts and parse their XML. ----

std::string zip_entry(zip_t* archive, const std::string& name) {
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (file == nullptr) throw std::runtime_error("no part " + name);
    std::string bytes;
    char buffer[65536];
    // libzip hands over the inflated bytes in pieces of at most 64 KiB; 0 marks the end of the
    // part.
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
    return bytes;
}

pugi::xml_document parse(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) throw std::runtime_error("bad XML");
    return doc;
}

// One cell format with its font, fill and border references already resolved, so that a test can
// compare values instead of indexes.
struct Style {
    bool bold = false;
    double size = 0;
    std::string color;  // ARGB of the font, empty for the theme colour
    std::string fill;   // ARGB of a solid fill, empty for none
    bool thin_border = false;
    bool wrap = false;
    std::string num_format;
};

// The kind follows from the XML: a shared string is text, any other cell with a value is a number,
// and a cell without a value is blank. A cell missing from the sheet is no Cell at all, which the
// tests keep apart from a blank one.
struct Cell {
    enum Kind { number, text, blank } kind = blank;
    std::string value;  // the stored number text, or the text
    Style style;
};

struct SheetBack {
    std::string name;
    std::map<std::string, Cell> cells;  // by reference, such as "B3"
    std::map<int, double> widths;       // by one-based column
    std::optional<std::string> pane;    // "ySplit/topLeftCell" of a frozen pane
    bool has_x_split = false;
};

// Formats listed in the part win over the built-in ones. Ids 3 and 4 are built-in codes that a
// file need not list, so they are filled in from the table; another unlisted id comes back as text
// such as "builtin 9", which shows up in a failed comparison.
std::string num_format_code(const pugi::xml_node& styles, int id) {
    for (auto f : styles.child("numFmts").children("numFmt"))
        if (f.attribute("numFmtId").as_int() == id) return f.attribute("formatCode").value();
    static const std::map<int, std::string> builtin = {{0, "General"}, {3, "#,##0"}, {4, "#,##0.00"}};
    auto it = builtin.find(id);
    return it == builtin.end() ? "builtin " + std::to_string(id) : it->second;
}

// Zero-based, as the references in the styles part are: index 2 passes over two children and
// returns the third. An index past the end throws.
pugi::xml_node nth(const pugi::xml_node& parent, const char* name, int index) {
    for (auto n : parent.children(name))
        if (index-- == 0) return n;
    throw std::runtime_error(std::string("no ") + name);
}

// The order is that of the cellXfs list, because a cell's s attribute is a position in it.
std::vector<Style> cell_styles(const pugi::xml_node& styles) {
    std::vector<Style> out;
    for (auto xf : styles.child("cellXfs").children("xf")) {
        Style s;
        auto font = nth(styles.child("fonts"), "font", xf.attribute("fontId").as_int());
        s.bold = bool(font.child("b"));
        s.size = font.child("sz").attribute("val").as_double();
        s.color = font.child("color").attribute("rgb").value();
        // A solid fill's visible colour is stored as the foreground of the pattern, even though
        // the exporter sets it as the background colour.
        auto pattern = nth(styles.child("fills"), "fill", xf.attribute("fillId").as_int()).child("patternFill");
        if (std::string(pattern.attribute("patternType").value()) == "solid")
            s.fill = pattern.child("fgColor").attribute("rgb").value();
        auto border = nth(styles.child("borders"), "border", xf.attribute("borderId").as_int());
        // Holds only if all four sides are thin; a side without a style reads as an empty string
        // and clears it.
        s.thin_border = true;
        for (const char* side : {"left", "right", "top", "bottom"})
            s.thin_border = s.thin_border && std::string(border.child(side).attribute("style").value()) == "thin";
        s.wrap = xf.child("alignment").attribute("wrapText").as_bool();
        s.num_format = num_format_code(styles, xf.attribute("numFmtId").as_int());
        out.push_back(s);
    }
    return out;
}

// Sheets come back in workbook order. Each is found through its relationship: the r:id of the
// sheet entry names a Relationship whose Target, relative to the xl folder, is the worksheet part.
std::vector<SheetBack> read_workbook(const fs::path& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) throw std::runtime_error("not a zip: " + path.string());
    std::vector<SheetBack> sheets;
    try {
        auto workbook = parse(zip_entry(archive, "xl/workbook.xml"));
        auto rels = parse(zip_entry(archive, "xl/_rels/workbook.xml.rels"));
        auto styles_doc = parse(zip_entry(archive, "xl/styles.xml"));
        auto styles = cell_styles(styles_doc.child("styleSheet"));
        std::vector<std::string> strings;
        // A workbook without any text may have no such part; the list then stays empty.
        if (zip_name_locate(archive, "xl/sharedStrings.xml", 0) >= 0) {
            auto sst = parse(zip_entry(archive, "xl/sharedStrings.xml"));
            for (auto si : sst.child("sst").children("si")) strings.push_back(si.child("t").text().get());
        }
        for (auto s : workbook.child("workbook").child("sheets").children("sheet")) {
            SheetBack back;
            back.name = s.attribute("name").value();
            std::string rid = s.attribute("r:id").value();
            auto rel = rels.child("Relationships").find_child_by_attribute("Relationship", "Id", rid.c_str());
            auto ws = parse(zip_entry(archive, "xl/" + std::string(rel.attribute("Target").value())));
            auto root = ws.child("worksheet");
            // Widths are stored by the first column of each range, so the check that a range spans
            // one column keeps the map complete.
            for (auto col : root.child("cols").children("col")) {
                EXPECT_EQ(col.attribute("min").as_int(), col.attribute("max").as_int());
                back.widths[col.attribute("min").as_int()] = col.attribute("width").as_double();
            }
            // ySplit is the number of frozen rows and topLeftCell the first cell that scrolls, so
            // a header in row 5 reads as 5/A6.
            if (auto pane = root.child("sheetViews").child("sheetView").child("pane")) {
                EXPECT_STREQ(pane.attribute("state").value(), "frozen");
                back.pane = std::string(pane.attribute("ySplit").value()) + "/" + pane.attribute("topLeftCell").value();
                back.has_x_split = bool(pane.attribute("xSplit"));
            }
            for (auto row : root.child("sheetData").children("row"))
                for (auto c : row.children("c")) {
                    Cell cell;
                    cell.style = styles.at(c.attribute("s").as_uint());
                    std::string type = c.attribute("t").value();
                    if (type == "s") {
                        cell.kind = Cell::text;
                        cell.value = strings.at(c.child("v").text().as_uint());
                    } else if (c.child("v")) {
                        // Kept as the stored text, so the tests see exactly which digits were
                        // written.
                        cell.kind = Cell::number;
                        cell.value = c.child("v").text().get();
                    }
                    back.cells[c.attribute("r").value()] = cell;
                }
            sheets.push_back(std::move(back));
        }
    } catch (...) {
        // The helpers above may throw midway; the archive is closed before the exception goes on
        // to the test.
        zip_close(archive);
        throw;
    }
    zip_close(archive);
    return sheets;
}

// libxlsxwriter stores a width w of character units as w + 0.7109375 (the cell padding).
double stored_width(double w) { return w + 0.7109375; }

ExportSheet table(std::string name, std::vector<std::string> title, std::vector<std::string> headers,
                  std::vector<std::vector<json>> rows) {
    return ExportSheet{std::move(name), std::move(title), std::move(headers), std::move(rows)};
}

std::vector<std::string> folder_listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened gives an empty string, so a lost file also fails a comparison with
// its earlier content.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WorkbookExport : public ::testing::Test {
  protected:
    Outcome<void> run(std::vector<ExportSheet> sheets) { return export_xlsx(host, path.string(), std::move(sheets)); }

    testing::FakeHost host;
    testing::TempDir dir;
    // Declared after dir, whose folder it is built from: members are initialised in order of
    // declaration.
    fs::path path = dir.path() / "export.xlsx";
};

TEST_F(WorkbookExport, lays_out_titles_header_and_cells_in_their_formats) {
    // The rows cover the JSON kinds: 3 and 3.0 take the whole format, 2.5, -0.25 and 0.125 the
    // decimal one, and null, booleans, lists and objects become bordered empty cells.
    ASSERT_TRUE(run({table("ผลการแข่งขัน", {"Tournament", "Venue", "Date"}, {"Name", "Score", "Money", "Note", "X"},
                           {{"A", 3, 2.5, nullptr, true},
                            {"B", 3.0, -0.25, json::array(), json::object()},
                            {"C", -7, 0.125, false, "x"}})})
                    .ok());
    auto sheets = read_workbook(path);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& s = sheets[0];
    EXPECT_EQ(s.name, "ผลการแข่งขัน");

    // Rows 1-3 titles, row 4 empty, row 5 header, rows 6-8 data; panes frozen below the header.
    EXPECT_EQ(s.pane, "5/A6");
    EXPECT_FALSE(s.has_x_split);
    // The separator row and the cells beside a title are not written at all, so they are absent
    // and not blank.
    EXPECT_EQ(s.cells.count("A4"), 0u);
    EXPECT_EQ(s.cells.count("B1"), 0u);

    const Cell& main_title = s.cells.at("A1");
    EXPECT_EQ(main_title.value, "Tournament");
    EXPECT_TRUE(main_title.style.bold);
    EXPECT_EQ(main_title.style.size, 14);
    EXPECT_FALSE(main_title.style.thin_border);
    for (const char* ref : {"A2", "A3"}) {
        const Cell& further = s.cells.at(ref);
        // The writer puts FF for full opacity before the RGB value 555555. The size is its default
        // of 11, as this format sets none.
        EXPECT_EQ(further.style.color, "FF555555") << ref;
        EXPECT_FALSE(further.style.bold) << ref;
        EXPECT_EQ(further.style.size, 11) << ref;
    }
    EXPECT_EQ(s.cells.at("A3").value, "Date");

    for (const char* ref : {"A5", "B5", "C5", "D5", "E5"}) {
        const Style& h = s.cells.at(ref).style;
        EXPECT_TRUE(h.bold && h.thin_border && h.wrap) << ref;
        EXPECT_EQ(h.fill, "FFE5E7EB") << ref;
    }
    EXPECT_EQ(s.cells.at("E5").value, "X");

    struct Expect {
        const char* ref;
        Cell::Kind kind;
        std::string value;
        std::string format;
    };
    // Values are compared as stored: 0.125 keeps its three decimals although its format shows two,
    // and 3.0 is stored as 3.
    const Expect expected[] = {
        {"A6", Cell::text, "A", "General"},        {"B6", Cell::number, "3", "#,##0"},
        {"C6", Cell::number, "2.5", "#,##0.00"},   {"D6", Cell::blank, "", "General"},
        {"E6", Cell::blank, "", "General"},        {"B7", Cell::number, "3", "#,##0"},
        {"C7", Cell::number, "-0.25", "#,##0.00"}, {"D7", Cell::blank, "", "General"},
        {"E7", Cell::blank, "", "General"},        {"B8", Cell::number, "-7", "#,##0"},
        {"C8", Cell::number, "0.125", "#,##0.00"}, {"D8", Cell::blank, "", "General"},
        {"E8", Cell::text, "x", "General"},
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(s.cells.count(e.ref)) << e.ref;
        const Cell& c = s.cells.at(e.ref);
        EXPECT_EQ(c.kind, e.kind) << e.ref;
        EXPECT_EQ(c.value, e.value) << e.ref;
        EXPECT_EQ(c.style.num_format, e.format) << e.ref;
        // Every data cell, empty ones included, carries the thin border; only text cells wrap.
        EXPECT_TRUE(c.style.thin_border) << e.ref;
        EXPECT_EQ(c.style.wrap, e.kind != Cell::number) << e.ref;
        EXPECT_FALSE(c.style.bold) << e.ref;
        EXPECT_EQ(c.style.fill, "") << e.ref;
    }
}

TEST_F(WorkbookExport, column_widths_fit_the_widest_content_within_bounds) {
    // Each width is the widest text plus 2, held between 6 and 45: column A has 4 + 2 = 6, B 1 + 2
    // raised to 6, D 7 + 2 = 9, F 22 + 2 = 24 and H 13 + 2 = 15. The empty second row adds no
    // cells but still takes up a sheet row.
    ASSERT_TRUE(run({table("w", {std::string(80, 'T')}, {"h", "", "", "", "", "Header text"},
                           {{"ab\ncdef", "\u0E01\u0E35\u0E49", std::string(60, 'x'), 1234567, nullptr, 12.5, -3,
                             "0123456789012"},
                            {},
                            {nullptr, nullptr, nullptr, nullptr, true, 1e21}})})
                    .ok());
    auto s = read_workbook(path).at(0);
    // A: two lines of 2 and 4 characters; B: one Thai syllable; C: 60 characters, held to 45;
    // D: 1234567; E: only empty cells; F: 1e21 written out in 22 digits beats the header;
    // G and H: a row longer than the header. The title line does not count.
    const std::map<int, double> expected = {{1, 6}, {2, 6}, {3, 45}, {4, 9}, {5, 6}, {6, 24}, {7, 6}, {8, 15}};
    ASSERT_EQ(s.widths.size(), expected.size());
    for (const auto& [col, width] : expected) EXPECT_DOUBLE_EQ(s.widths.at(col), stored_width(width)) << col;
    // Title, separator, header in row 3, data from row 4; the empty row leaves row 5 empty.
    EXPECT_EQ(s.pane, "3/A4");
    EXPECT_EQ(s.cells.at("A4").value, "ab\ncdef");
    EXPECT_EQ(s.cells.count("A5"), 0u);
    EXPECT_EQ(s.cells.at("A6").kind, Cell::blank);
}

TEST(WorkbookNumbers, width_counts_the_plain_decimal_text) {
    // The sign, the point and a leading zero all count: -3 is 2 wide, 0.125 is 5 and 1.5e-7,
    // written 0.00000015, is 10.
    const std::pair<double, std::size_t> cases[] = {{1500, 4},  {1234.5, 6},  {-3, 2},    {0.1, 3},
                                                    {1e21, 22}, {1234567, 7}, {0.125, 5}, {1.5e-7, 10}};
    for (const auto& [value, width] : cases) EXPECT_EQ(number_display_width(value), width) << value;
}

TEST_F(WorkbookExport, sheets_without_header_have_no_frozen_pane) {
    ASSERT_TRUE(
        run({table("titles", {"T"}, {}, {{"a", 1}}), table("bare", {}, {}, {}), table("header only", {}, {"h"}, {})})
            .ok());
    auto sheets = read_workbook(path);
    ASSERT_EQ(sheets.size(), 3u);

    // The first data row sits right below the empty separator row.
    EXPECT_EQ(sheets[0].cells.at("A1").value, "T");
    EXPECT_EQ(sheets[0].cells.count("A2"), 0u);
    EXPECT_EQ(sheets[0].cells.at("A3").value, "a");
    EXPECT_EQ(sheets[0].cells.at("B3").value, "1");
    EXPECT_FALSE(sheets[0].pane);

    EXPECT_EQ(sheets[1].name, "bare");
    // With neither header nor rows the column count is 0, so no width is set either.
    EXPECT_TRUE(sheets[1].cells.empty());
    EXPECT_TRUE(sheets[1].widths.empty());
    EXPECT_FALSE(sheets[1].pane);

    // No titles: the header is row 1 and the panes freeze below it.
    EXPECT_EQ(sheets[2].cells.at("A1").value, "h");
    EXPECT_EQ(sheets[2].pane, "1/A2");
    EXPECT_DOUBLE_EQ(sheets[2].widths.at(1), stored_width(6));
}

TEST_F(WorkbookExport, sheet_names_are_valid_and_unique) {
    // Over the limit of 31 characters for a sheet name. The first use is cut to 31, the second to
    // 27 so that the four characters of " (2)" still fit.
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    std::vector<ExportSheet> sheets;
    for (std::string name :
         {std::string("Results"), std::string("results"), std::string("RESULTS"), std::string("a/b:c"),
          std::string(" ' x ' "), std::string("***"), std::string(""), forty, forty})
        sheets.push_back(table(name, {}, {}, {}));
    ASSERT_TRUE(run(std::move(sheets)).ok());
    std::vector<std::string> names;
    for (const auto& s : read_workbook(path)) names.push_back(s.name);
    // Names are compared without regard to case, so results clashes with Results and RESULTS moves
    // on to (3). Characters not allowed in a sheet name turn into spaces, outer spaces and
    // apostrophes go, and a name left empty becomes Sheet.
    EXPECT_EQ(names, (std::vector<std::string>{"Results", "results (2)", "RESULTS (3)", "a b c", "x", "Sheet",
                                               "Sheet (2)", forty.substr(0, 31), forty.substr(0, 27) + " (2)"}));
}

TEST_F(WorkbookExport, failures_leave_an_earlier_file_untouched) {
    { std::ofstream(path, std::ios::binary) << "earlier"; }
    struct Case {
        std::vector<ExportSheet> sheets;
        std::string text;
    };
    // One more than the 16384 columns of a sheet, so the last cell, at index 16384, is the first
    // to be refused.
    std::vector<json> too_wide(16385, json(1));
    std::string marks;
    for (int i = 0; i < 32; ++i) marks += "\u0E49";
    // In the second case the first sheet is laid out before the other fails on 32768 characters,
    // one over the limit: a workbook already begun is dropped as well.
    const Case cases[] = {
        {{}, "ไม่มีตารางให้ส่งออก"},
        {{table("a", {}, {}, {{"ok"}}), table("b", {}, {}, {{std::string(32768, 'x')}})},
         "String exceeds Excel's limit of 32,767 characters."},
        {{table("a", {}, {}, {too_wide})}, "Worksheet row or column index out of range."},
        {{table("a", {}, std::vector<std::string>(16385, "h"), {})}, "Worksheet row or column index out of range."},
        // Nothing but Thai marks beyond 31 characters cuts down to a blank name.
        {{table(marks, {}, {}, {})}, "Worksheet name cannot be blank."},
    };
    for (const auto& c : cases) {
        auto result = run(c.sheets);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.text);
        EXPECT_EQ(file_bytes(path), "earlier");
        // No temporary file may remain beside the earlier one.
        EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"export.xlsx"});
    }
}

TEST_F(WorkbookExport, saving_replaces_the_file_whole_or_reports_the_failure) {
    { std::ofstream(path, std::ios::binary) << std::string(100000, 'z'); }
    // The old file is 100000 bytes long, more than a workbook of one small table, so writing over
    // its start would leave old bytes behind.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(run({table("s", {}, {"h"}, {{1}})}).ok());
    EXPECT_EQ(read_workbook(path).at(0).cells.at("A2").value, "1");
    EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"export.xlsx"});
    // The replaced file keeps its permission bits.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // The folder does not exist, so the system's message appears inside the framed text.
    auto missing = export_xlsx(host, (dir.path() / "missing" / "x.xlsx").string(), {table("s", {}, {}, {})});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(),
              "บันทึกไฟล์ Excel ไม่สำเร็จ (No such file or directory (os error 2)) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน");

    // A folder in the way of the file: the rename fails and nothing is left behind.
    fs::create_directory(dir.path() / "taken.xlsx");
    auto blocked = export_xlsx(host, (dir.path() / "taken.xlsx").string(), {table("s", {}, {}, {})});
    ASSERT_FALSE(blocked.ok());
    EXPECT_TRUE(blocked.error().starts_with("บันทึกไฟล์ Excel ไม่สำเร็จ (")) << blocked.error();
    EXPECT_EQ(folder_listing(dir.path()), (std::vector<std::string>{"export.xlsx", "taken.xlsx"}));
}

}  // namespace
}  // namespace tallyrook
