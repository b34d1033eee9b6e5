#include "testing/other_writers.h"

#include <limits>

#include "testing/workbook_fixtures.h"

namespace tallyrook::testing {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- Excel 97-2003 records ----

std::string cell_head(std::uint32_t row, std::uint32_t col, std::uint32_t format = 0) {
    return le16(row) + le16(col) + le16(format);
}
BiffRecord number(std::uint32_t row, std::uint32_t col, double value, std::uint32_t format = 0) {
    return {0x0203, cell_head(row, col, format) + le_f64(value)};
}
// A formula record of the given type with its stored result (eight bytes) and an empty formula.
BiffRecord formula(std::uint16_t type, std::uint32_t row, std::uint32_t col, std::string result) {
    return {type, cell_head(row, col) + result + le16(0) + le32(0) + le16(0)};
}
// A text of one byte a character: its count, its flags and its characters.
std::string short_text(const std::string& latin) {
    return le16(static_cast<std::uint32_t>(latin.size())) + '\0' + latin;
}

// ---- Office packages ----

std::string xml_row(const std::string& cells) { return "<sheetData><row r=\"1\">" + cells + "</row></sheetData>"; }

std::string xlsb_row(const std::string& cells) { return xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) + cells; }
std::string xlsb_real(std::uint32_t col, double value) { return xlsb_bytes(0x05, le32(col) + le32(0) + le_f64(value)); }

// Sheets of three kinds, alike in every format: a worksheet of a number and a stored NaN, a chart
// sheet whose part holds numbers as a worksheet would, and a macro sheet of one number.
const json kSheetKinds = json::parse(R"([{"name": "Data", "rows": [["1", ""]]}, {"name": "Chart", "rows": []},
                                         {"name": "Macro", "rows": [["7"]]}])");

}  // namespace

std::vector<WrittenWorkbook> workbooks_as_others_write_them() {
    const json one = json::parse(R"([{"name": "S", "rows": [["1"]]}])");
    return {
        // The container's names compare without regard to case.
        {"upper-case-workbook-stream.xls",
         [](const fs::path& p) {
             write_raw_xls(p, {}, {{"S", {number(0, 0, 1)}}}, 0x0600, u"WORKBOOK");
         },
         one},
        {"upper-case-book-stream.xls",
         [](const fs::path& p) {
             write_raw_xls(p, {}, {{"S", {number(0, 0, 1)}}}, 0x0500, u"BOOK");
         },
         one},
        // A date format whose text is a byte short: its cells read as plain numbers.
        {"damaged-number-format.xls",
         [](const fs::path& p) {
             std::string code = short_text("dd/mm/yyyy");
             code.pop_back();
             write_raw_xls(p, {{0x041E, le16(164) + code}, {0x00E0, le16(0) + le16(164) + std::string(16, '\0')}},
                           {{"S", {number(0, 0, 45292)}}});
         },
         json::parse(R"([{"name": "S", "rows": [["45292"]]}])")},
        // Formula records of Excel 4's type, with a number and with a text that follows.
        {"old-formula-records.xls",
         [](const fs::path& p) {
             write_raw_xls(p, {},
                           {{"S",
                             {formula(0x0406, 0, 0, le_f64(42.5)),
                              formula(0x0406, 0, 1, std::string{0, 0, 0, 0, 0, 0} + "\xFF\xFF"),
                              {0x0207, short_text("prize")}}}});
         },
         json::parse(R"([{"name": "S", "rows": [["42.5", "prize"]]}])")},
        // A record of type 0 without data among the cells, as some exporters write one.
        {"empty-record-among-cells.xls",
         [](const fs::path& p) {
             write_raw_xls(p, {}, {{"S", {number(0, 0, 1), {0x0000, ""}, number(1, 0, 2)}}});
         },
         json::parse(R"([{"name": "S", "rows": [["1"], ["2"]]}])")},
        // A rich text in the table of texts: its formatting runs, four bytes each, come before the
        // next text.
        {"rich-text-before-a-text.xls",
         [](const fs::path& p) {
             write_raw_xls(p,
                           {{0x00FC, le32(2) + le32(2) + le16(2) + '\x08' + le16(2) + "ab" + le16(0) + le16(1) +
                                         le16(1) + le16(2) + short_text("cd")}},
                           {{"S", {{0x00FD, cell_head(0, 0) + le32(0)}, {0x00FD, cell_head(0, 1) + le32(1)}}}});
         },
         json::parse(R"([{"name": "S", "rows": [["ab", "cd"]]}])")},
        {"sheet-kinds.xls",
         [](const fs::path& p) {
             write_raw_xls(p, {},
                           {{"Data", {number(0, 0, 1), number(0, 1, kNaN)}},
                            {"Chart", {number(0, 0, 5)}, 0x0020, 2},
                            {"Macro", {number(0, 0, 7)}, 0x0040}});
         },
         kSheetKinds},
        // A shared-string cell with an empty value, as some database exports write one.
        {"empty-shared-string-value.xlsx",
         [](const fs::path& p) {
             write_raw_xlsx(p, {{"S", xml_row(R"(<c r="A1"><v>1</v></c><c r="B1" t="s"><v/></c>)")}},
                            "<si><t>x</t></si>");
         },
         one},
        {"sheet-kinds.xlsx",
         [](const fs::path& p) {
             write_raw_package(p, PackageForm::xml,
                               {{"Data", "worksheet", xml_row(R"(<c r="A1"><v>1</v></c><c r="B1"><v>NaN</v></c>)")},
                                {"Chart", "chartsheet", xml_row(R"(<c r="A1"><v>5</v></c>)")},
                                {"Macro", "xlMacrosheet", xml_row(R"(<c r="A1"><v>7</v></c>)")}});
         },
         kSheetKinds},
        {"sheet-kinds.xlsb",
         [](const fs::path& p) {
             write_raw_package(p, PackageForm::binary,
                               {{"Data", "worksheet", xlsb_row(xlsb_real(0, 1) + xlsb_real(1, kNaN))},
                                {"Chart", "chartsheet", xlsb_row(xlsb_real(0, 5))},
                                {"Macro", "xlMacrosheet", xlsb_row(xlsb_real(0, 7))}});
         },
         kSheetKinds},
        // A stored NaN, and a text of two paragraphs, one a line.
        {"nan-and-paragraphs.ods",
         [](const fs::path& p) {
             write_zip(p, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                           {"content.xml",
                            R"(<office:document-content><office:body><office:spreadsheet><table:table table:name="S">)"
                            R"(<table:table-row><table:table-cell office:value-type="float" office:value="NaN"/>)"
                            R"(<table:table-cell office:value-type="string"><text:p>a</text:p><text:p>b</text:p>)"
                            R"(</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>)"
                            R"(</office:document-content>)"}});
         },
         json::parse(R"([{"name": "S", "rows": [["", "a\nb"]]}])")},
    };
}

}  // namespace tallyrook::testing
