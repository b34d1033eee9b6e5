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
// A text of two bytes a character: its count, its flags and its UTF-16 code units.
std::string wide_biff_text(const std::string& utf8) {
    std::string units = wide_text(utf8).substr(4);
    return le16(static_cast<std::uint32_t>(units.size() / 2)) + '\x01' + units;
}
BiffRecord number_format(std::uint32_t id, const std::string& code) {
    return {0x041E, le16(id) + wide_biff_text(code)};
}
BiffRecord cell_format(std::uint32_t number_format) {
    return {0x00E0, le16(0) + le16(number_format) + std::string(16, '\0')};
}

// ---- Office packages ----

std::string xml_row(const std::string& cells) { return "<sheetData><row r=\"1\">" + cells + "</row></sheetData>"; }

std::string xlsb_row(const std::string& cells) { return xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) + cells; }
std::string xlsb_real(std::uint32_t col, double value, std::uint32_t style = 0) {
    return xlsb_bytes(0x05, le32(col) + le32(style) + le_f64(value));
}

// Number formats of the file's own, each with a cell format that shows numbers through it (cell
// format k + 1 for the k-th; cell format 0 is General), in the styles of either Office form.
std::string styles_of(PackageForm form, const std::vector<std::pair<std::uint32_t, std::string>>& formats) {
    if (form == PackageForm::binary) {
        std::string numbers, cells = xlsb_bytes(0x2F, le16(0) + le16(0) + std::string(12, '\0'));
        for (const auto& [id, code] : formats) {
            numbers += xlsb_bytes(0x2C, le16(id) + wide_text(code));
            cells += xlsb_bytes(0x2F, le16(0) + le16(id) + std::string(12, '\0'));
        }
        return numbers + xlsb_bytes(0x269, le32(static_cast<std::uint32_t>(formats.size() + 1))) + cells +
               xlsb_bytes(0x26A, "");
    }
    std::string numbers = "<numFmts>", cells = R"(<cellXfs><xf numFmtId="0"/>)";
    for (const auto& [id, code] : formats) {
        numbers += R"(<numFmt numFmtId=")" + std::to_string(id) + R"(" formatCode=")" + code + R"("/>)";
        cells += R"(<xf numFmtId=")" + std::to_string(id) + R"("/>)";
    }
    return numbers + "</numFmts>" + cells + "</cellXfs>";
}

// A row of numbers, the k-th shown through cell format k + 1, in either Office form.
std::string numbers_row(PackageForm form, const std::vector<double>& values) {
    std::string cells;
    for (std::size_t k = 0; k < values.size(); ++k) {
        auto style = static_cast<std::uint32_t>(k + 1);
        if (form == PackageForm::binary) {
            cells += xlsb_real(static_cast<std::uint32_t>(k), values[k], style);
        } else {
            char number[32];
            std::snprintf(number, sizeof number, "%.17g", values[k]);
            cells += R"(<c s=")" + std::to_string(style) + R"("><v>)" + number + "</v></c>";
        }
    }
    return form == PackageForm::binary ? xlsb_row(cells) : xml_row(cells);
}

// A workbook of one sheet "S" with a row of numbers shown through number formats of its own.
void write_formatted_numbers(const fs::path& path, PackageForm form,
                             const std::vector<std::pair<std::uint32_t, std::string>>& formats,
                             const std::vector<double>& values) {
    write_raw_package(path, form, {{"S", "worksheet", numbers_row(form, values)}}, {}, styles_of(form, formats));
}

// Codes of a writer's own under ids that the built-in table gives East Asian dates: their numbers
// read as numbers.
const std::vector<std::pair<std::uint32_t, std::string>> kOwnCodesUnderDateIds = {{50, "#,##0.000"}, {52, "#,##0.00"}};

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
        // Codes of the writer's own under ids of built-in date formats: the file's code tells, and
        // the amounts read as numbers. A Thai built-in date format written in its Thai letters, and
        // a built-in date id without a code of the file's own, still show dates.
        {"own-codes-under-date-ids.xls",
         [](const fs::path& p) {
             write_raw_xls(
                 p,
                 {number_format(52, "#,##0.00"), number_format(53, "#,##0.00"), number_format(71, "ว/ด/ปปปป"),
                  cell_format(0), cell_format(52), cell_format(53), cell_format(71), cell_format(14)},
                 {{"S",
                   {number(0, 0, 1234.5, 1), number(0, 1, 35, 2), number(0, 2, 45000, 3), number(0, 3, 45000, 4)}}});
         },
         json::parse(R"([{"name": "S", "rows": [["1234.5", "35", "", ""]]}])")},
        {"own-codes-under-date-ids.xlsx",
         [](const fs::path& p) {
             write_formatted_numbers(p, PackageForm::xml, kOwnCodesUnderDateIds, {1234.5, 35});
         },
         json::parse(R"([{"name": "S", "rows": [["1234.5", "35"]]}])")},
        {"own-codes-under-date-ids.xlsb",
         [](const fs::path& p) {
             write_formatted_numbers(p, PackageForm::binary, kOwnCodesUnderDateIds, {1234.5, 35});
         },
         json::parse(R"([{"name": "S", "rows": [["1234.5", "35"]]}])")},
        // Dates whose only date part is a Buddhist or era year; beside them formats of numbers
        // whose letters are none: General, an exponent, a Thai word left unquoted.
        {"buddhist-and-era-years.xlsx",
         [](const fs::path& p) {
             write_formatted_numbers(p, PackageForm::xml,
                                     {{164, "bbbb"},
                                      {165, "e"},
                                      {166, "[$-411]e"},
                                      {167, "ggge"},
                                      {168, "General"},
                                      {169, "0.00E+00"},
                                      {170, "#,##0 บาท"}},
                                     {45000.5, 45000.5, 45000.5, 45000.5, 45000.5, 45000.5, 45000.5});
         },
         json::parse(R"([{"name": "S", "rows": [["", "", "", "", "45000.5", "45000.5", "45000.5"]]}])")},
        // Texts with formatting runs stored in their cells, a short cell after one.
        {"rich-text-cells.xlsb",
         [](const fs::path& p) {
             auto rich = [](std::uint32_t col, const std::string& text, char flags, const std::string& after) {
                 return xlsb_bytes(0x3E, le32(col) + le32(0) + flags + wide_text(text) + after);
             };
             write_raw_package(p, PackageForm::binary,
                               {{"S", "worksheet",
                                 xlsb_row(rich(0, "A", '\x01', le32(1) + le32(0)) +
                                          xlsb_bytes(0x10, le32(0) + le_f64(2)) + rich(2, "ชื่อ", '\0', ""))}});
         },
         json::parse(R"([{"name": "S", "rows": [["A", "2", "ชื่อ"]]}])")},
        // Part names written with backslashes; where a name with slashes is there too, it counts.
        {"backslash-part-names.xlsx",
         [](const fs::path& p) {
             auto sheet_with = [](const std::string& text) {
                 return R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>)" + text +
                        "</t></is></c></row></sheetData></worksheet>";
             };
             write_zip(p, {{"_rels\\.rels", relationships_xml({{"officeDocument", "xl/workbook.xml"}})},
                           {"xl\\workbook.xml",
                            R"(<workbook><sheets><sheet name="S" r:id="rId1"/><sheet name="T" r:id="rId2"/>)"
                            R"(</sheets></workbook>)"},
                           {"xl\\_rels\\workbook.xml.rels",
                            relationships_xml({{"worksheet", "worksheets/s.xml"}, {"worksheet", "worksheets/t.xml"}})},
                           {"xl\\worksheets\\s.xml", sheet_with("s")},
                           {"xl\\worksheets\\t.xml", sheet_with("backslashes")},
                           {"xl/worksheets/t.xml", sheet_with("slashes")}});
         },
         json::parse(R"([{"name": "S", "rows": [["s"]]}, {"name": "T", "rows": [["slashes"]]}])")},
        // Columns a to z written in lower case.
        {"lower-case-references.xlsx",
         [](const fs::path& p) {
             write_raw_xlsx(p, {{"S", R"(<sheetData><row r="1"><c r="b1"><v>1</v></c><c r="z1"><v>26</v></c></row>)"
                                      R"(<row r="2"><c r="a2"><v>2</v></c></row></sheetData>)"}});
         },
         [] {
             json first(26, ""), second(26, "");
             first[1] = "1";
             first[25] = "26";
             second[0] = "2";
             return json::array({{{"name", "S"}, {"rows", {first, second}}}});
         }()},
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
