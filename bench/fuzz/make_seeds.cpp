// Writes the seeds of the workbook fuzz targets into bench/fuzz/seeds/<target>/: small files of
// every record kind the readers take, made by the test fixtures' writers (workbooks as other
// programs write them, workbooks of every record kind, a sheet whose only cell lies in its last
// row), each zipped one deflated and once stored, so that the fuzzer can change the markup and
// records themselves.
//
//   build/bin/fuzz_seeds bench/fuzz/seeds
#include <zip.h>

#include <filesystem>
#include <iostream>
#include <limits>
#include <string>

#include "testing/hostile_workbooks.h"
#include "testing/other_writers.h"
#include "testing/workbook_fixtures.h"

namespace fs = std::filesystem;
using namespace tallyrook::testing;

namespace {

std::string target_of(const fs::path& file) {
    std::string ext = file.extension().string().substr(1);
    return ext + "_fuzz";
}

// The same package with every part stored as it is; nothing for a file that is no zip.
void write_stored_copy(const fs::path& from, const fs::path& to) {
    zip_t* in = zip_open(from.c_str(), ZIP_RDONLY, nullptr);
    if (in == nullptr) return;
    std::vector<std::pair<std::string, std::string>> parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(in, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(in, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(st.size, '\0');
        zip_file_t* f = zip_fopen_index(in, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        parts.emplace_back(st.name, std::move(bytes));
    }
    zip_discard(in);
    zip_t* out = zip_open(to.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const auto& [name, bytes] : parts) {
        zip_int64_t index = zip_file_add(out, name.c_str(), zip_source_buffer(out, bytes.data(), bytes.size(), 0), 0);
        zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(out);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every cell record of the binary form, long and short, with the styles and shared strings
// that they use.
void write_xlsb_kinds(const fs::path& path) {
    auto cell = [](std::uint32_t type, std::uint32_t col, std::string value, std::uint32_t style = 0) {
        return xlsb_bytes(type, le32(col) + le32(style) + value);
    };
    auto short_cell = [](std::uint32_t type, std::string value) { return xlsb_bytes(type, le32(0) + value); };
    std::string rows =
        xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) + cell(0x01, 0, "") + cell(0x02, 1, le32((7 << 2) | 2)) +
        cell(0x03, 2, "\x07") + cell(0x04, 3, "\x01") + cell(0x05, 4, le_f64(2.5), 1) + cell(0x06, 5, wide_text("ก")) +
        cell(0x07, 6, le32(0)) + cell(0x08, 7, wide_text("f")) + cell(0x09, 8, le_f64(kNaN)) + cell(0x0A, 9, "\x00") +
        cell(0x0B, 10, "\x2A") + xlsb_bytes(0x00, le32(1) + std::string(8, '\0')) + short_cell(0x0C, "") +
        short_cell(0x0D, le32((1 << 2) | 3)) + short_cell(0x0E, "\x0F") + short_cell(0x0F, "\x00") +
        short_cell(0x10, le_f64(-0.5)) + short_cell(0x11, wide_text("x")) + short_cell(0x12, le32(1));
    std::string strings = xlsb_bytes(0x13, std::string(1, '\0') + wide_text("ข")) +
                          xlsb_bytes(0x13, std::string(1, '\0') + wide_text("ค"));
    std::string styles = xlsb_bytes(0x2C, le16(164) + wide_text("dd/mm/yyyy")) + xlsb_bytes(0x269, le32(2)) +
                         xlsb_bytes(0x2F, le16(0) + le16(0) + std::string(12, '\0')) +
                         xlsb_bytes(0x2F, le16(0) + le16(164) + std::string(12, '\0')) + xlsb_bytes(0x26A, "");
    write_raw_package(path, PackageForm::binary, {{"S", "worksheet", rows}}, strings, styles);
}

// Repeated rows and cells with values, covered cells, spaces, tabs and line breaks, notes, groups
// of rows, and every value type.
void write_ods_kinds(const fs::path& path) {
    write_zip(
        path,
        {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
         {"content.xml",
          R"(<office:document-content><office:body><office:spreadsheet><table:table table:name="S">)"
          R"(<table:table-header-rows><table:table-row><table:table-cell office:value-type="string">)"
          R"(<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d<text:span>e</text:span></text:p>)"
          R"(<office:annotation><text:p>note</text:p></office:annotation></table:table-cell>)"
          R"(<table:covered-table-cell office:value-type="float" office:value="1"/></table:table-row>)"
          R"(</table:table-header-rows><table:table-row-group><table:table-row table:number-rows-repeated="3">)"
          R"(<table:table-cell office:value-type="percentage" office:value="0.5" table:number-columns-repeated="2"/>)"
          R"(<table:table-cell office:value-type="currency" office:value="12.25"/>)"
          R"(<table:table-cell office:value-type="date" office:date-value="2024-01-01"/>)"
          R"(<table:table-cell office:value-type="time" office:time-value="PT1H"/>)"
          R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"/>)"
          R"(<table:table-cell office:value-type="float" office:value="0" calcext:value-type="error"/>)"
          R"(<table:table-cell office:value-type="string" office:string-value="given"/>)"
          R"(</table:table-row></table:table-row-group></table:table></office:spreadsheet></office:body>)"
          R"(</office:document-content>)"}});
}

// Styles with number formats, texts with runs and escapes, and every type of cell.
void write_xlsx_kinds(const fs::path& path) {
    write_raw_package(
        path, PackageForm::xml,
        {{"S", "worksheet",
          R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>a_x0041_</t></r>)"
          R"(<rPh><t>p</t></rPh></is></c><c r="C1" t="b"><v>1</v></c><c r="D1" t="d"><v>2024-01-01</v></c>)"
          R"(<c r="E1" t="e"><v>#N/A</v></c><c r="F1" t="str"><v>s</v></c><c r="G1" s="1"><v>45292</v></c></row>)"
          R"(<row><c><v> 2.5 </v></c><c t="n"><v>1e3</v></c></row></sheetData>)"}},
        R"(<si><r><t>ก</t></r><r><t xml:space="preserve"> ข</t></r></si>)",
        R"(<numFmts><numFmt numFmtId="164" formatCode="[h]:mm"/></numFmts><cellXfs><xf numFmtId="0"/>)"
        R"(<xf numFmtId="164"/></cellXfs>)");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <seeds folder>\n";
        return 2;
    }
    const fs::path seeds = argv[1];
    std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> books;
    for (const auto& book : workbooks_as_others_write_them()) books.emplace_back(book.file, book.write);
    for (auto format : {WorkbookFormat::xls, WorkbookFormat::xlsx, WorkbookFormat::xlsb, WorkbookFormat::ods})
        books.emplace_back(std::string("far-cell.") + extension_of(format),
                           [format](const fs::path& p) { write_far_cell_workbook(p, format, 2); });
    books.emplace_back("kinds.xlsb", write_xlsb_kinds);
    books.emplace_back("kinds.ods", write_ods_kinds);
    books.emplace_back("kinds.xlsx", write_xlsx_kinds);
    for (const auto& [file, write] : books) {
        fs::path folder = seeds / target_of(file);
        fs::create_directories(folder);
        write(folder / file);
        if (fs::path(file).extension() != ".xls") {
            fs::path stored =
                folder / (fs::path(file).stem().string() + "-stored" + fs::path(file).extension().string());
            write_stored_copy(folder / file, stored);
        }
        std::cout << (folder / file).string() << "\n";
    }
}
