#pragma once

// Small workbook writers for tests: the same sheets written as xlsx (through libxlsxwriter),
// xls (a compound file holding a BIFF8 stream), xlsb (binary records in a zip) and ods
// (content.xml in a zip), plus a zip writer for hand-made packages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tallyrook::testing {

struct FixtureCell {
    enum Kind { integer, real, text, boolean, date, error } kind;
    std::uint32_t row;  // zero-based
    std::uint32_t col;
    double number = 0;  // integer, real, date (days since 1900), boolean (0 or 1)
    std::string value;  // text
};

struct FixtureSheet {
    std::string name;
    std::vector<FixtureCell> cells;
};

FixtureCell int_cell(std::uint32_t row, std::uint32_t col, std::int32_t v);
FixtureCell real_cell(std::uint32_t row, std::uint32_t col, double v);
FixtureCell text_cell(std::uint32_t row, std::uint32_t col, std::string v);
FixtureCell bool_cell(std::uint32_t row, std::uint32_t col, bool v);
FixtureCell date_cell(std::uint32_t row, std::uint32_t col);
FixtureCell error_cell(std::uint32_t row, std::uint32_t col);

// xlsx has no error cell through libxlsxwriter: an error cell is left out there.
void write_xlsx_fixture(const std::filesystem::path& path, const std::vector<FixtureSheet>& sheets);
void write_xls_fixture(const std::filesystem::path& path, const std::vector<FixtureSheet>& sheets);
void write_xlsb_fixture(const std::filesystem::path& path, const std::vector<FixtureSheet>& sheets);
void write_ods_fixture(const std::filesystem::path& path, const std::vector<FixtureSheet>& sheets);

// One record of an Excel 97-2003 workbook stream.
struct BiffRecord {
    std::uint16_t type;
    std::string data;
};

struct RawXlsSheet {
    std::string name;                 // UTF-8 in BIFF8; in BIFF5 the bytes of the code page
    std::vector<BiffRecord> records;  // between the sheet's BOF and EOF
    std::uint16_t substream =
        0x0010;                    // what its BOF record calls it: 0x0010 worksheet, 0x0020 chart, 0x0040 macro sheet
    std::uint8_t listed_kind = 0;  // what the sheet list calls it: 0 worksheet or macro sheet, 2 chart
};

// An xls file of hand-made records: the globals' BOF, `globals`, one BOUNDSHEET record a sheet
// and EOF, then each sheet's BOF, records and EOF; BIFF8 (version 0x0600) in a stream named
// "Workbook", BIFF5 (0x0500) in one named "Book", unless `stream_name` names it.
void write_raw_xls(const std::filesystem::path& path, const std::vector<BiffRecord>& globals,
                   const std::vector<RawXlsSheet>& sheets, std::uint16_t version = 0x0600,
                   const std::u16string& stream_name = {});

// The bytes of one BIFF record: its type, its size and its data.
std::string biff_bytes(const BiffRecord& record);

// A compound file of 512-byte sectors holding one stream of that name, of at most about 7 MB.
void write_compound_file(const std::filesystem::path& path, std::string stream, const std::u16string& name);

// The damaged xls files kept beside the tests, made by a fuzzer from write_xls_fixture's files.
std::vector<std::filesystem::path> fuzzed_xls_files();
// A file kept beside the tests.
std::filesystem::path fixture_file(const std::string& name);

// Little-endian bytes of record fields.
std::string le16(std::uint32_t v);
std::string le32(std::uint32_t v);
std::string le_f64(double v);

// A zip of the named parts, deflated (the "mimetype" part of an OpenDocument file stored).
void write_zip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& parts);

// An xlsx package around hand-written sheet XML: each sheet's name and the content of its
// <worksheet> element, an optional shared-string table (the <si> elements) and nothing else.
void write_raw_xlsx(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& sheets,
                    const std::string& shared_strings = {});

// A sheet of a hand-made Office package: its name, the kind of sheet its relationship names
// ("worksheet", "chartsheet", "xlMacrosheet") and its part's content: what the root element holds
// in the XML form, the records in the binary form.
struct PackageSheet {
    std::string name;
    std::string kind;
    std::string content;
};
enum class PackageForm { xml, binary };

// An xlsx (xml) or xlsb (binary) package around hand-made sheet parts, an optional shared-string
// table (the <si> elements, or the records) and optional styles (what <styleSheet> holds, or the
// records), and nothing else.
void write_raw_package(const std::filesystem::path& path, PackageForm form, const std::vector<PackageSheet>& sheets,
                       const std::string& shared_strings = {}, const std::string& styles = {});

// One record of the Excel binary form: its type and size in 7-bit groups, then the data.
std::string xlsb_bytes(std::uint32_t type, const std::string& data);
// A text as the Excel binary form writes it: a count of UTF-16 code units, then the units.
std::string wide_text(const std::string& utf8);
// A relationships part: one relationship "rId<n>" for each type (the last segment of its URI)
// and target, in order.
std::string relationships_xml(const std::vector<std::pair<std::string, std::string>>& targets);

// Writes a file with the given bytes.
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tallyrook::testing
