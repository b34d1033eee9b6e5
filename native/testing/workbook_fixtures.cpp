/*
 * Writes spreadsheet files for tests from lists of typed cells or from raw content the test
 * supplies. The xlsx fixtures go through libxlsxwriter; the others are put together here from
 * bytes and XML. For xls, cells become BIFF records, the records one workbook stream, and that
 * stream the content of a compound file. For xlsb, ods and the raw packages, named parts are
 * collected in a list that write_zip stores. The raw writers add the framing around the test's
 * records or XML and pass these on unchecked, so a test can also build files that an ordinary
 * writer would not.
 */
#include "testing/workbook_fixtures.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace tallyrook::testing {

namespace fs = std::filesystem;

FixtureCell int_cell(std::uint32_t row, std::uint32_t col, std::int32_t v) {
    // The number is kept as a double, which holds every 32-bit integer exactly; the writers cast
    // it back.
    return {FixtureCell::integer, row, col, static_cast<double>(v), {}};
}
FixtureCell real_cell(std::uint32_t row, std::uint32_t col, double v) { return {FixtureCell::real, row, col, v, {}}; }
FixtureCell text_cell(std::uint32_t row, std::uint32_t col, std::string v) {
    return {FixtureCell::text, row, col, 0, std::move(v)};
}
FixtureCell bool_cell(std::uint32_t row, std::uint32_t col, bool v) {
    return {FixtureCell::boolean, row, col, v ? 1.0 : 0.0, {}};
}
// 45292 is the serial number of 2024-01-01, the day ods_cell writes as text. Change both together,
// or the formats no longer hold the same date.
FixtureCell date_cell(std::uint32_t row, std::uint32_t col) { return {FixtureCell::date, row, col, 45292, {}}; }
// Carries no value: the xls, xlsb and ods writers each put #N/A in their own form, and
// write_xlsx_fixture leaves the cell out.
FixtureCell error_cell(std::uint32_t row, std::uint32_t col) { return {FixtureCell::error, row, col, 0, {}}; }

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Catches a failed open too, since writing to a stream that did not open leaves it in the
    // failed state.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

namespace {

// ---- little-endian byte building ----

void put16(std::string& out, std::uint32_t v) {
    // Keeps the low 16 bits and drops the rest, low byte first: 0x04B0 becomes B0 04. Callers have
    // to pass values that fit.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put_f64(std::string& out, double v) {
    char bytes[8];
    // Copies the bytes in the machine's own order, which has to be little-endian for the formats
    // written here.
    std::memcpy(bytes, &v, 8);
    out.append(bytes, 8);
}

// UTF-8 as UTF-16 code units (the fixtures hold no characters beyond the first plane).
std::u16string utf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        char32_t code;
        int extra;
        // The lead byte tells how many bytes follow and which of its bits count. For "é" (C3 A9)
        // that is one byte more and 0xC3 & 0x1F = 3; the loop below then makes 3 << 6 | 0x29 =
        // 0xE9.
        if (c < 0x80)
            code = c, extra = 0;
        else if (c < 0xE0)
            code = c & 0x1F, extra = 1;
        else if (c < 0xF0)
            code = c & 0x0F, extra = 2;
        else
            code = c & 0x07, extra = 3;
        // Needs whole, valid UTF-8: the bytes the lead byte announces are read without a check
        // that they are there.
        for (int k = 1; k <= extra; ++k) code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // One unit for each character, with no surrogate pairs, hence the limit to the first
        // plane.
        out += static_cast<char16_t>(code);
        i += 1 + extra;
    }
    return out;
}
void put_utf16(std::string& out, const std::u16string& units) {
    for (char16_t u : units) put16(out, u);
}

// Fits both element text and attributes in double quotes. An apostrophe stays as it is, so an
// attribute built with this must not use single quotes. Going byte by byte leaves UTF-8 intact, as
// the bytes of a longer character are never ASCII.
std::string xml_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Sorts a copy by row, then by column, so a test may list its cells in any order while the file
// gets them ascending. Two cells at the same place come out in no fixed order.
std::vector<FixtureCell> in_order(std::vector<FixtureCell> cells) {
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); });
    return cells;
}

// ---- BIFF8 in a compound file ----

void biff_record(std::string& out, const BiffRecord& record) { out += biff_bytes(record); }

// `kind` says what the substream holds: 0x0005 opens the workbook globals, and a sheet passes its
// own `substream` value.
std::string biff_bof(std::uint16_t version, std::uint16_t kind) {
    std::string d;
    put16(d, version);
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 6);
    return d;
}

// The row, column and format index that open each cell record. put16 cuts the first two to 16
// bits, so a row has to stay below 65,536.
std::string biff_cell_head(const FixtureCell& c, std::uint16_t xf) {
    std::string d;
    put16(d, c.row);
    put16(d, c.col);
    put16(d, xf);
    return d;
}

// The records of a sheet as Excel writes them (texts as LABEL records), after its dimensions.
std::vector<BiffRecord> biff_sheet(const FixtureSheet& sheet) {
    std::vector<BiffRecord> records;
    std::uint32_t rows = 0, cols = 0;
    // Ends are one past the last used cell: a single cell at row 4, column 2 gives 5 rows and 3
    // columns. A sheet without cells gives 0 and 0.
    for (const auto& c : sheet.cells) rows = std::max(rows, c.row + 1), cols = std::max(cols, c.col + 1);
    std::string dim;
    put32(dim, 0);
    put32(dim, rows);
    put16(dim, 0);
    put16(dim, cols);
    put16(dim, 0);
    records.push_back({0x0200, dim});
    for (const auto& c : in_order(sheet.cells)) {
        // An index into the two cell formats that write_xls_fixture puts into the globals; 1 is
        // the date one.
        std::string d = biff_cell_head(c, c.kind == FixtureCell::date ? 1 : 0);
        switch (c.kind) {
            case FixtureCell::integer:  // an RK integer
                // The value moves up two bits and bit 1 marks it as an integer: 5 is stored as 5
                // << 2 | 2 = 22. That leaves 30 bits with the sign, so the value has to lie
                // between -2^29 and 2^29 - 1.
                put32(d, static_cast<std::uint32_t>(static_cast<std::int32_t>(c.number) << 2) | 2);
                records.push_back({0x027E, d});
                break;
            case FixtureCell::real:
            case FixtureCell::date:
                put_f64(d, c.number);
                records.push_back({0x0203, d});
                break;
            case FixtureCell::text: {
                auto units = utf16(c.value);
                // Counts UTF-16 units, not the bytes of the UTF-8 text.
                put16(d, static_cast<std::uint32_t>(units.size()));
                // Says that the characters follow as 16-bit units and not as single bytes.
                d += '\x01';
                put_utf16(d, units);
                records.push_back({0x0204, d});
                break;
            }
            case FixtureCell::boolean:
            case FixtureCell::error:
                // Booleans and errors share one record type: a value byte, then a flag that is 1
                // for an error. 0x2A is the code of #N/A.
                d += c.kind == FixtureCell::error ? '\x2A' : static_cast<char>(c.number);
                d += c.kind == FixtureCell::error ? '\x01' : '\x00';
                records.push_back({0x0205, d});
                break;
        }
    }
    return records;
}

std::string biff_workbook_stream(const std::vector<BiffRecord>& globals_records, const std::vector<RawXlsSheet>& sheets,
                                 std::uint16_t version) {
    // Builds the globals for the given sheet offsets. They are needed twice: each sheet entry
    // holds the position of its sheet in the stream, which depends on how long the globals are.
    // The offset field has a fixed width, so a first pass with zeros already has the final length.
    auto globals = [&](const std::vector<std::uint32_t>& offsets) {
        std::string g;
        biff_record(g, {0x0809, biff_bof(version, 0x0005)});
        for (const auto& r : globals_records) biff_record(g, r);
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            std::string d;
            put32(d, offsets.empty() ? 0 : offsets[i]);
            d += '\0';
            // The kind listed here and the `substream` in the sheet's own opening record are
            // separate fields, so a test can make them disagree.
            d += static_cast<char>(sheets[i].listed_kind);
            // Version 0x0500 takes the name's bytes as they are after a length byte; otherwise the
            // name is UTF-16 with a flag byte between. In both cases the length has one byte, so a
            // name must stay below 256 units.
            if (version == 0x0500) {
                d += static_cast<char>(sheets[i].name.size());
                d += sheets[i].name;
            } else {
                auto name = utf16(sheets[i].name);
                d += static_cast<char>(name.size());
                d += '\x01';
                put_utf16(d, name);
            }
            biff_record(g, {0x0085, d});
        }
        biff_record(g, {0x000A, ""});
        return g;
    };
    // This pass is used for its length alone; its offsets are all 0.
    std::string stream = globals({});
    std::vector<std::uint32_t> offsets;
    std::string body;
    for (const auto& sheet : sheets) {
        // Counted from the start of the stream. With 200 bytes of globals and a first sheet of 300
        // bytes, the offsets are 200 and 500.
        offsets.push_back(static_cast<std::uint32_t>(stream.size() + body.size()));
        biff_record(body, {0x0809, biff_bof(version, sheet.substream)});
        for (const auto& r : sheet.records) biff_record(body, r);
        biff_record(body, {0x000A, ""});
    }
    return globals(offsets) + body;
}

// One stream of the given name in a version-3 compound file of 512-byte sectors: the allocation
// table first, then the directory, then the stream.
std::string compound_file(std::string stream, const std::u16string& name) {
    // Streams under 4,096 bytes would go to the mini stream; padding keeps this one regular.
    if (stream.size() < 4096) stream.resize(4096, '\0');
    // Rounds up to whole sectors: 5,000 bytes become 5,120, which is 10 sectors, while 4,096 stay
    // as they are.
    stream.resize((stream.size() + 511) / 512 * 512, '\0');
    constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    std::uint32_t stream_sectors = static_cast<std::uint32_t>(stream.size() / 512);
    // A table sector holds 128 entries, and the table has to cover itself, the directory and the
    // stream. For 8 stream sectors one is enough (10 entries); for 127 it would take 129, so the
    // loop goes to two.
    std::uint32_t fat_sectors = 1;
    while (fat_sectors * 128 < fat_sectors + 1 + stream_sectors) ++fat_sectors;
    // Sectors are numbered from the end of the 512-byte header, so sector n starts at byte 512 *
    // (n + 1). With one table sector the directory is sector 1, at byte 1,024, and the stream
    // starts at sector 2, at byte 1,536.
    std::uint32_t dir_sector = fat_sectors, first_stream = fat_sectors + 1;

    // The fields up to the sector list take 76 bytes and the 109 list entries 436, together the
    // 512 bytes that the sector positions count on. A field added or left out shifts everything
    // after it.
    std::string header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    // Sector sizes as powers of two: 2^9 = 512 for regular sectors and 2^6 = 64 for mini sectors.
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0);
    put32(header, fat_sectors);
    put32(header, dir_sector);
    put32(header, 0);
    // Streams below this size are looked for in the mini stream, which this file does not have;
    // the padding at the top uses the same limit.
    put32(header, 4096);
    put32(header, kEnd);
    put32(header, 0);
    put32(header, kEnd);
    put32(header, 0);
    // The header has room for 109 table sectors and no further list is written, so the stream can
    // have about 7 million bytes at most.
    for (std::uint32_t i = 0; i < 109; ++i) put32(header, i < fat_sectors ? i : kFree);

    // One entry for each sector, in sector order: the table's own sectors are marked as such, and
    // the directory is a chain of a single sector.
    std::string fat;
    for (std::uint32_t i = 0; i < fat_sectors; ++i) put32(fat, kFatSector);
    put32(fat, kEnd);
    // Each stream sector names the next one and the last ends the chain. With one table sector and
    // 8 stream sectors, entry 2 holds 3, entry 3 holds 4, and entry 9 holds the end mark.
    for (std::uint32_t i = 0; i < stream_sectors; ++i)
        put32(fat, i + 1 == stream_sectors ? kEnd : first_stream + i + 1);
    while (fat.size() < fat_sectors * 512) put32(fat, kFree);

    // Makes one directory entry of exactly 128 bytes, so that four fill the directory sector. The
    // name field has 64 bytes, which leaves room for 31 units and the closing zero.
    auto entry = [](const std::u16string& name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                    std::uint32_t size) {
        std::string e;
        put_utf16(e, name);
        if (!name.empty()) put16(e, 0);
        e.resize(64, '\0');
        // The length is in bytes and includes the closing zero: "Workbook" gives (8 + 1) * 2 = 18.
        put16(e, name.empty() ? 0 : static_cast<std::uint32_t>(name.size() + 1) * 2);
        e += static_cast<char>(type);
        e += '\x01';  // black
        // No left or right sibling: the stream is the sole child of the root.
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(16 + 4 + 16, '\0');  // class, state bits, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    // The root (type 5) points to entry 1, the stream (type 2); two unused entries fill the
    // sector. The size given is that of the padded stream, so a reader also gets the zeros after
    // the last record.
    std::string directory = entry(u"Root Entry", 5, 1, kEnd, 0) +
                            entry(name, 2, 0xFFFFFFFF, first_stream, static_cast<std::uint32_t>(stream.size())) +
                            entry(u"", 0, 0xFFFFFFFF, 0, 0) + entry(u"", 0, 0xFFFFFFFF, 0, 0);
    return header + fat + directory + stream;
}

// ---- Excel binary records ----

void xlsb_record(std::string& out, std::uint32_t type, const std::string& data) { out += xlsb_bytes(type, data); }

// A 32-bit count of UTF-16 units, then the units: "rId1" takes 4 + 8 = 12 bytes.
void put_wide(std::string& out, const std::string& text) {
    auto units = utf16(text);
    put32(out, static_cast<std::uint32_t>(units.size()));
    put_utf16(out, units);
}

// ---- OpenDocument ----

std::string ods_text(const std::string& text) {
    std::string out;
    // Readers collapse runs of spaces in a paragraph, so each space is written as an element.
    // Escaping has to come first, or the inserted tags would be escaped as well.
    for (char c : xml_escape(text)) out += c == ' ' ? std::string("<text:s/>") : std::string(1, c);
    return "<text:p>" + out + "</text:p>";
}

std::string ods_cell(const FixtureCell& c) {
    char number[64];
    // 17 digits bring any double back exactly: 5 prints as 5, and 0.1 as 0.10000000000000001. The
    // same text is also the one the cell shows.
    std::snprintf(number, sizeof number, "%.17g", c.number);
    switch (c.kind) {
        case FixtureCell::integer:
        case FixtureCell::real:
            return std::string("<table:table-cell office:value-type=\"float\" office:value=\"") + number + "\">" +
                   ods_text(number) + "</table:table-cell>";
        case FixtureCell::text:
            return "<table:table-cell office:value-type=\"string\">" + ods_text(c.value) + "</table:table-cell>";
        case FixtureCell::boolean:
            return std::string("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"") +
                   (c.number ? "true" : "false") + "\"><text:p>TRUE</text:p></table:table-cell>";
        case FixtureCell::date:
            return "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-01\">"
                   "<text:p>01/01/2024</text:p></table:table-cell>";
        // Error cells are floats of value 0 that only the calcext attribute and the text mark as
        // errors.
        case FixtureCell::error:
            return "<table:table-cell office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\">"
                   "<text:p>#N/A</text:p></table:table-cell>";
    }
    return {};
}

}  // namespace

// Stores the parts in the order given. The archive refers to their bytes without copying them, so
// `parts` has to stay unchanged until zip_close has read them.
void write_zip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, bytes] : parts) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add " + name);
        // An OpenDocument package needs its mimetype entry uncompressed, and as the first one,
        // which write_ods_fixture sees to by listing it first.
        if (name == "mimetype") zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The archive is written here, so most write errors show up at this call and not when a part
    // is added.
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
}

void write_xlsx_fixture(const fs::path& path, const std::vector<FixtureSheet>& sheets) {
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_format* date = workbook_add_format(workbook);
    // A date is stored as a plain number; this display format is what makes it one.
    format_set_num_format(date, "dd/mm/yyyy");
    for (const auto& sheet : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(workbook, sheet.name.c_str());
        for (const auto& c : sheet.cells) {
            switch (c.kind) {
                case FixtureCell::integer:
                case FixtureCell::real:
                    worksheet_write_number(ws, c.row, static_cast<lxw_col_t>(c.col), c.number, nullptr);
                    break;
                case FixtureCell::text:
                    worksheet_write_string(ws, c.row, static_cast<lxw_col_t>(c.col), c.value.c_str(), nullptr);
                    break;
                case FixtureCell::boolean:
                    worksheet_write_boolean(ws, c.row, static_cast<lxw_col_t>(c.col), c.number != 0, nullptr);
                    break;
                case FixtureCell::date:
                    worksheet_write_number(ws, c.row, static_cast<lxw_col_t>(c.col), c.number, date);
                    break;
                // Left out: the cell does not exist in the file. A test that needs an error in an
                // xlsx file has to write the cell's XML through write_raw_xlsx.
                case FixtureCell::error:
                    break;
            }
        }
    }
    // libxlsxwriter writes the file when it closes the workbook, so a path that cannot be written
    // is noticed here.
    if (workbook_close(workbook) != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path.string());
}

// Turns typed cells into records and leaves the framing to write_raw_xls. The globals carry just
// the code page and two cell formats.
void write_xls_fixture(const fs::path& path, const std::vector<FixtureSheet>& sheets) {
    std::string codepage;
    put16(codepage, 0x04B0);
    std::vector<BiffRecord> globals{{0x0042, codepage}};
    // A format is known by its position: number format 0 lands at index 0 and 14, a built-in date,
    // at index 1. biff_sheet relies on this order.
    for (std::uint16_t format : {0, 14}) {  // cell format 1 shows a date
        std::string xf;
        put16(xf, 0);
        put16(xf, format);
        xf.append(16, '\0');
        globals.push_back({0x00E0, xf});
    }
    std::vector<RawXlsSheet> raw;
    for (const auto& sheet : sheets) raw.push_back({sheet.name, biff_sheet(sheet)});
    write_raw_xls(path, globals, raw);
}

// The globals and sheet records come without their opening and closing records and without the
// sheet list; biff_workbook_stream adds those.
void write_raw_xls(const fs::path& path, const std::vector<BiffRecord>& globals, const std::vector<RawXlsSheet>& sheets,
                   std::uint16_t version, const std::u16string& stream_name) {
    // A name from the caller wins; otherwise version 0x0500 uses "Book" and other versions
    // "Workbook".
    std::u16string name = !stream_name.empty() ? stream_name : version == 0x0500 ? u"Book" : u"Workbook";
    write_compound_file(path, biff_workbook_stream(globals, sheets, version), name);
}

std::string biff_bytes(const BiffRecord& record) {
    std::string out;
    put16(out, record.type);
    // The length field has 16 bits and long data is not split, so a caller has to divide it into
    // several records itself.
    put16(out, static_cast<std::uint32_t>(record.data.size()));
    return out + record.data;
}

// Takes any bytes as the stream, for tests that need a compound file whose content is not a
// workbook built here.
void write_compound_file(const fs::path& path, std::string stream, const std::u16string& name) {
    write_bytes(path, compound_file(std::move(stream), name));
}

std::vector<fs::path> fuzzed_xls_files() { return {fixture_file("fuzzed-1.xls"), fixture_file("fuzzed-2.xls")}; }

fs::path fixture_file(const std::string& name) { return fs::path(TALLYROOK_TEST_FIXTURES) / name; }

// Opens the byte helpers of the unnamed namespace to tests that build their own records; le32,
// le_f64 and wide_text do the same.
std::string le16(std::uint32_t v) {
    std::string out;
    put16(out, v);
    return out;
}
std::string le32(std::uint32_t v) {
    std::string out;
    put32(out, v);
    return out;
}
std::string le_f64(double v) {
    std::string out;
    put_f64(out, v);
    return out;
}

// Builds the sheets first, because their text cells fill the shared string list, and writes that
// list afterwards. Records that enclose others come in pairs, such as 0x83 and 0x84 around the
// workbook, or 0x91 and 0x92 around the cells, and both halves have to be kept.
void write_xlsb_fixture(const fs::path& path, const std::vector<FixtureSheet>& sheets) {
    std::vector<std::string> strings;
    // Answers the place of a text in the shared list and adds it when it is new: "a", "b", "a"
    // give 0, 1, 0.
    auto string_index = [&](const std::string& text) {
        auto it = std::find(strings.begin(), strings.end(), text);
        if (it != strings.end()) return static_cast<std::uint32_t>(it - strings.begin());
        strings.push_back(text);
        return static_cast<std::uint32_t>(strings.size() - 1);
    };

    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<std::pair<std::string, std::string>> workbook_rels;
    std::string book;
    xlsb_record(book, 0x83, "");
    xlsb_record(book, 0x8F, "");
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string d;
        put32(d, 0);
        put32(d, static_cast<std::uint32_t>(i + 1));
        // Has to be the id that relationships_xml gives this sheet. It numbers by position from 1,
        // which fits as long as the sheets come first in `workbook_rels`.
        put_wide(d, "rId" + std::to_string(i + 1));
        put_wide(d, sheets[i].name);
        xlsb_record(book, 0x9C, d);
        workbook_rels.emplace_back("worksheet", "worksheets/sheet" + std::to_string(i + 1) + ".bin");

        std::string bin;
        xlsb_record(bin, 0x81, "");
        xlsb_record(bin, 0x91, "");
        // Signed and wider than the cell's fields, so that -1 can mean that there is no row or
        // column yet.
        std::int64_t row = -1, previous_col = -1;
        for (const auto& c : in_order(sheets[i].cells)) {
            // A row record goes before the first cell of each row that has cells; empty rows get
            // none. It relies on the order from in_order.
            if (c.row != row) {
                std::string header;
                put32(header, c.row);
                header.append(8, '\0');
                xlsb_record(bin, 0x00, header);
                row = c.row;
                previous_col = -1;
            }
            // A cell right of the one before it takes the short form, without its column.
            bool is_short = c.col == previous_col + 1 && previous_col >= 0;
            // Cells in columns 2, 3 and 5 are written long, short and long: 3 follows 2 directly,
            // 5 does not follow 3.
            previous_col = c.col;
            std::string cell;
            if (!is_short) put32(cell, c.col);
            // Index into the two formats of the styles part below; 1 is the date one.
            put32(cell, c.kind == FixtureCell::date ? 1 : 0);
            std::uint32_t type = 0;
            switch (c.kind) {
                case FixtureCell::integer:
                    // The same packing, with the same range, as the integer cells of biff_sheet.
                    put32(cell, static_cast<std::uint32_t>(static_cast<std::int32_t>(c.number) << 2) | 2);
                    type = 0x02;
                    break;
                case FixtureCell::real:
                case FixtureCell::date:
                    put_f64(cell, c.number);
                    type = 0x05;
                    break;
                case FixtureCell::text:
                    put32(cell, string_index(c.value));
                    type = 0x07;
                    break;
                case FixtureCell::boolean:
                    cell += static_cast<char>(c.number);
                    type = 0x04;
                    break;
                case FixtureCell::error:
                    cell += '\x2A';
                    type = 0x03;
                    break;
            }
            // Each kind has a second record type for the short form. The last value, 0x0D, is the
            // one for integers (0x02), so a new cell kind needs a case of its own here.
            if (is_short)
                type = type == 0x03 ? 0x0E : type == 0x04 ? 0x0F : type == 0x05 ? 0x10 : type == 0x07 ? 0x12 : 0x0D;
            xlsb_record(bin, type, cell);
        }
        xlsb_record(bin, 0x92, "");
        xlsb_record(bin, 0x82, "");
        parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".bin", bin);
    }
    xlsb_record(book, 0x90, "");
    xlsb_record(book, 0x84, "");

    std::string sst;
    std::string counts;
    put32(counts, static_cast<std::uint32_t>(strings.size()));
    put32(counts, static_cast<std::uint32_t>(strings.size()));
    xlsb_record(sst, 0x9F, counts);
    for (const auto& s : strings) {
        // The leading byte holds flags; 0 means plain text with no formatting runs after it.
        std::string item(1, '\0');
        put_wide(item, s);
        xlsb_record(sst, 0x13, item);
    }
    xlsb_record(sst, 0xA0, "");

    std::string styles;
    std::string count;
    // Has to match the number of formats the loop below writes.
    put32(count, 2);
    xlsb_record(styles, 0x269, count);
    // The same two formats in the same order as in write_xls_fixture: the cells above refer to
    // them by position.
    for (std::uint16_t format : {0, 14}) {
        std::string xf;
        put16(xf, 0);
        put16(xf, format);
        xf.append(12, '\0');
        xlsb_record(styles, 0x2F, xf);
    }
    xlsb_record(styles, 0x26A, "");

    // Added after the sheets so that their ids stay rId1, rId2 and so on; nothing in the workbook
    // part names the ids of these two.
    workbook_rels.emplace_back("sharedStrings", "sharedStrings.bin");
    workbook_rels.emplace_back("styles", "styles.bin");
    parts.emplace_back("_rels/.rels", relationships_xml({{"officeDocument", "xl/workbook.bin"}}));
    parts.emplace_back("xl/workbook.bin", book);
    parts.emplace_back("xl/_rels/workbook.bin.rels", relationships_xml(workbook_rels));
    parts.emplace_back("xl/sharedStrings.bin", sst);
    parts.emplace_back("xl/styles.bin", styles);
    write_zip(path, parts);
}

// Describes each sheet in full, 16,384 columns by 1,048,576 rows, with repeat counts for the empty
// stretches. A reader that expanded the repeats would have to build the whole grid.
void write_ods_fixture(const fs::path& path, const std::vector<FixtureSheet>& sheets) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
        "office:version=\"1.3\"><office:body><office:spreadsheet>";
    for (const auto& sheet : sheets) {
        xml += "<table:table table:name=\"" + xml_escape(sheet.name) + "\">";
        xml += "<table:table-column table:number-columns-repeated=\"16384\"/>";
        // An ordered map, so the loop below meets the rows ascending and can work out the gaps
        // between them.
        std::map<std::uint32_t, std::vector<FixtureCell>> rows;
        for (const auto& c : in_order(sheet.cells)) rows[c.row].push_back(c);
        // The cells of each row, with the rest of the row as the usual trailing empty repeat.
        auto row_cells = [](const std::vector<FixtureCell>& cells) {
            std::string out;
            std::uint32_t next_col = 0;
            for (const auto& c : cells) {
                // Cells in columns 0 and 3 leave a gap of 3 - 1 = 2, written as one empty cell
                // repeated twice.
                if (c.col > next_col)
                    out += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(c.col - next_col) +
                           "\"/>";
                out += ods_cell(c);
                next_col = c.col + 1;
            }
            return out + "<table:table-cell table:number-columns-repeated=\"" + std::to_string(16384 - next_col) +
                   "\"/>";
        };
        // Rows that follow one another with the same cells are written once and repeated, as
        // LibreOffice writes them.
        std::uint32_t next_row = 0;
        for (auto it = rows.begin(); it != rows.end();) {
            auto [row, cells] = *it;
            if (row > next_row)
                xml += "<table:table-row table:number-rows-repeated=\"" + std::to_string(row - next_row) +
                       "\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>";
            std::string content = row_cells(cells);
            std::uint32_t repeat = 1;
            // Compares the XML made for the rows, so equal rows must also have their cells in the
            // same columns. Equal rows 2, 3 and 4 followed by row 6 give one element repeated 3
            // times; next_row is then 5, and a gap of one row comes before row 6.
            for (++it; it != rows.end() && it->first == row + repeat && row_cells(it->second) == content; ++it)
                ++repeat;
            xml += repeat > 1 ? "<table:table-row table:number-rows-repeated=\"" + std::to_string(repeat) + "\">"
                              : std::string("<table:table-row>");
            xml += content + "</table:table-row>";
            next_row = row + repeat;
        }
        // Fills up to the last row. A sheet without cells consists of this one element, repeated
        // 1,048,576 times.
        xml += "<table:table-row table:number-rows-repeated=\"" + std::to_string(1048576 - next_row) +
               "\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>";
        xml += "</table:table>";
    }
    xml += "</office:spreadsheet></office:body></office:document-content>";
    write_zip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", xml}});
}

// `content` is what stands inside the worksheet element; write_raw_package puts the XML
// declaration and the root around it.
void write_raw_xlsx(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& sheets,
                    const std::string& shared_strings) {
    std::vector<PackageSheet> listed;
    for (const auto& [name, content] : sheets) listed.push_back({name, "worksheet", content});
    write_raw_package(path, PackageForm::xml, listed, shared_strings);
}

// Writes a package in either form from content the test supplies. In the XML form each piece is
// wrapped in its root element. In the binary form it is stored as given, so it has to bring its
// own enclosing records.
void write_raw_package(const fs::path& path, PackageForm form, const std::vector<PackageSheet>& sheets,
                       const std::string& shared_strings, const std::string& styles) {
    const bool xml = form == PackageForm::xml;
    const std::string ext = xml ? ".xml" : ".bin";
    std::vector<std::pair<std::string, std::string>> parts;
    std::vector<std::pair<std::string, std::string>> workbook_rels;
    std::string workbook;
    if (xml) {
        workbook =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    } else {
        xlsb_record(workbook, 0x83, "");
        xlsb_record(workbook, 0x8F, "");
    }
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        std::string n = std::to_string(i + 1), id = "rId" + n;
        const PackageSheet& sheet = sheets[i];
        // The kind picks the folder, the root element and the relationship type. A kind not named
        // here gets the folder and root of a worksheet, but its relationship still carries the
        // kind as given.
        std::string folder = sheet.kind == "chartsheet"     ? "chartsheets"
                             : sheet.kind == "xlMacrosheet" ? "macrosheets"
                                                            : "worksheets";
        if (xml) {
            workbook += "<sheet name=\"" + xml_escape(sheet.name) + "\" sheetId=\"" + n + "\" r:id=\"" + id + "\"/>";
        } else {
            std::string entry;
            put32(entry, 0);
            put32(entry, static_cast<std::uint32_t>(i + 1));
            put_wide(entry, id);
            put_wide(entry, sheet.name);
            xlsb_record(workbook, 0x9C, entry);
        }
        // One relationship for each sheet, in sheet order and before the others, so that its
        // number is the `id` written into the workbook above.
        workbook_rels.emplace_back(sheet.kind, folder + "/sheet" + n + ext);
        std::string content = sheet.content;
        if (xml) {
            std::string root = sheet.kind == "chartsheet"     ? "chartsheet"
                               : sheet.kind == "xlMacrosheet" ? "xm:macrosheet"
                                                              : "worksheet";
            content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root +
                      " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">" +
                      content + "</" + root + ">";
        }
        parts.emplace_back("xl/" + folder + "/sheet" + n + ext, content);
    }
    if (xml) {
        workbook += "</sheets></workbook>";
    } else {
        xlsb_record(workbook, 0x90, "");
        xlsb_record(workbook, 0x84, "");
    }
    // With no strings given, both the part and its relationship are left out; the same goes for
    // the styles below.
    if (!shared_strings.empty()) {
        workbook_rels.emplace_back("sharedStrings", "sharedStrings" + ext);
        parts.emplace_back("xl/sharedStrings" + ext,
                           xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                     shared_strings + "</sst>"
                               : shared_strings);
    }
    if (!styles.empty()) {
        workbook_rels.emplace_back("styles", "styles" + ext);
        parts.emplace_back("xl/styles" + ext, xml ? "<styleSheet>" + styles + "</styleSheet>" : styles);
    }
    parts.emplace_back("_rels/.rels", relationships_xml({{"officeDocument", "xl/workbook" + ext}}));
    parts.emplace_back("xl/workbook" + ext, workbook);
    parts.emplace_back("xl/_rels/workbook" + ext + ".rels", relationships_xml(workbook_rels));
    write_zip(path, parts);
}

// Frames a record as type, length and data, the first two in a variable number of bytes.
std::string xlsb_bytes(std::uint32_t type, const std::string& data) {
    std::string out;
    if (type < 0x80) {
        out += static_cast<char>(type);
    } else {
        // Larger types take two bytes: the low seven bits with the top bit set, then the rest.
        // 0x9C becomes 9C 01 and 0x269 becomes E9 04. Two bytes hold types up to 0x3FFF.
        out += static_cast<char>((type & 0x7F) | 0x80);
        out += static_cast<char>(type >> 7);
    }
    std::size_t size = data.size();
    // Seven bits of the size in each byte, lowest first, with the top bit set while more follow:
    // 300 becomes AC 02. The test at the end of the loop makes empty data still write its single 0
    // byte.
    do {
        unsigned char b = size & 0x7F;
        size >>= 7;
        if (size) b |= 0x80;
        out += static_cast<char>(b);
    } while (size);
    return out + data;
}

std::string wide_text(const std::string& text) {
    std::string out;
    put_wide(out, text);
    return out;
}

std::string relationships_xml(const std::vector<std::pair<std::string, std::string>>& targets) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Ids count from 1 in the order of `targets`; the workbook parts refer to sheets by these
    // numbers, so the order of the list matters. Types and targets go in without escaping.
    int id = 1;
    for (const auto& [type, target] : targets)
        xml += "<Relationship Id=\"rId" + std::to_string(id++) +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
               "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

}  // namespace tallyrook::testing
