// The Excel 97-2003 reader (xls, xla), through freexl. Before freexl sees a file, the workbook
// stream is walked once here, record by record, for two things freexl does not give:
// - bounds: freexl allocates every sheet's whole grid, as its DIMENSION record or its farthest
//   cell claims, when it opens the file, and copies each record into a fixed buffer; a sheet
//   beyond the cell limit, or an over-long record, is refused before freexl runs;
// - booleans and error values: freexl reads a BOOLERR cell (TRUE, FALSE, #N/A, ...) as the
//   integer 1 or 0; the cells of those records are reported here as booleans and errors.

#include <freexl.h>

#include <unordered_map>

#include "spreadsheet/compound_file.h"
#include "spreadsheet/little_endian.h"
#include "spreadsheet/unicode_text.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

namespace {

enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kLabelSst = 0x00FD,
    kDimension = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kRk = 0x027E,
    kBof = 0x0809,
};

// The largest record data that the format allows and freexl's record buffer holds.
constexpr std::size_t kMaxRecordData = 8224;

std::uint32_t cell_key(std::uint32_t row, std::uint32_t col) { return row << 16 | col; }

// What the walk learnt of one sheet.
struct SheetScan {
    std::string name;
    std::uint32_t offset = 0;  // of its BOF record in the stream
    std::uint32_t rows = 0;    // one past the farthest cell
    std::uint32_t cols = 0;
    std::unordered_map<std::uint32_t, CellKind> bool_err;
};

std::string sheet_text(const SheetScan& sheet, const std::string& what) {
    return "sheet \"" + sheet.name + "\": " + what;
}

// A sheet name of a BOUNDSHEET record: Latin-1 bytes or UTF-16 code units (BIFF8), or bytes of
// the workbook's code page (BIFF5, shown as Latin-1 here; only messages use it).
std::string bound_sheet_name(std::string_view data, bool biff8) {
    if (data.size() < 7) return {};
    std::size_t count = static_cast<unsigned char>(data[6]);
    std::u32string codes;
    if (biff8 && data.size() >= 8 && (data[7] & 1)) {
        for (std::size_t i = 0; i < count && 8 + 2 * i + 1 < data.size(); ++i) codes += le16_at(data, 8 + 2 * i);
    } else {
        std::size_t at = biff8 ? 8 : 7;
        for (std::size_t i = 0; i < count && at + i < data.size(); ++i)
            codes += static_cast<unsigned char>(data[at + i]);
    }
    for (auto& c : codes)
        if (c >= 0xD800 && c <= 0xDFFF) c = U'\uFFFD';
    return encode_utf8(codes);
}

// Walks the workbook stream: the sheet list of the globals, then every record of every sheet.
Outcome<std::vector<SheetScan>> scan_workbook_stream(std::string_view stream) {
    std::vector<SheetScan> sheets;
    bool biff8 = false;
    SheetScan* current = nullptr;
    bool first = true;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        std::uint16_t type = le16_at(stream, at), size = le16_at(stream, at + 2);
        if (type == 0 && size == 0) break;  // padding after the last record
        if (size > kMaxRecordData) return fail("a record is longer than the format allows");
        if (stream.size() - at - 4 < size) break;
        std::string_view data = stream.substr(at + 4, size);
        std::uint32_t offset = static_cast<std::uint32_t>(at);
        at += 4 + std::size_t{size};

        if (first) {
            std::uint16_t version = size >= 2 ? le16_at(data, 0) : 0;
            if (type != kBof || (version != 0x0600 && version != 0x0500)) return fail("not an Excel 97-2003 workbook");
            biff8 = version == 0x0600;
            first = false;
            continue;
        }
        if (type == kBof) {
            current = nullptr;
            for (auto& s : sheets)
                if (s.offset == offset) current = &s;
            continue;
        }
        if (type == kBoundSheet && size >= 4) {
            sheets.push_back(SheetScan{bound_sheet_name(data, biff8), le32_at(data, 0), 0, 0, {}});
            continue;
        }
        if (current == nullptr || type == kEof) continue;

        if (type == kDimension) {
            std::uint64_t rows = 0, cols = 0;
            if (biff8 && size >= 12) {
                rows = le32_at(data, 4);
                cols = le16_at(data, 10);
            } else if (!biff8 && size >= 8) {
                rows = le16_at(data, 2);
                cols = le16_at(data, 6);
            }
            if (rows > kMaxSheetRows || rows * cols > kMaxSheetCells)
                return fail(sheet_text(*current, sheet_too_large_text()));
            continue;
        }
        bool is_cell = type == kFormula || type == kMulRk || type == kMulBlank || type == kLabelSst || type == kBlank ||
                       type == kNumber || type == kLabel || type == kBoolErr || type == kRk;
        if (!is_cell) continue;
        if (size < 6) return fail(sheet_text(*current, "a cell record ends early"));
        std::uint32_t row = le16_at(data, 0), col = le16_at(data, 2), last_col = col;
        if (type == kMulRk || type == kMulBlank) last_col = le16_at(data, size - 2);
        current->rows = std::max(current->rows, row + 1);
        current->cols = std::max(current->cols, std::max(col, last_col) + 1);
        if (std::uint64_t{current->rows} * current->cols > kMaxSheetCells)
            return fail(sheet_text(*current, sheet_too_large_text()));
        if (type == kBoolErr && size >= 8)
            current->bool_err[cell_key(row, col)] = data[7] ? CellKind::error : CellKind::boolean;
        if (type == kLabel) {
            // The text must lie within its record: count, then (BIFF8) a flags byte and one or
            // two bytes a character.
            std::size_t count = size >= 8 ? le16_at(data, 6) : 0;
            std::size_t need = biff8 ? 9 + count * (size >= 9 && (data[8] & 1) ? 2 : 1) : 8 + count;
            if (size < 8 || need > size) return fail(sheet_text(*current, "a text cell is longer than its record"));
        }
    }
    if (first) return fail("not an Excel 97-2003 workbook");
    return sheets;
}

std::string freexl_text(int code) {
    switch (code) {
        case FREEXL_INSUFFICIENT_MEMORY:
            return "not enough memory to read the workbook";
        case FREEXL_BIFF_INVALID_SST:
            return "the workbook's table of texts is damaged";
        case FREEXL_INVALID_CHARACTER:
            return "the workbook holds text that is not valid in its character set";
        case FREEXL_UNSUPPORTED_CHARSET:
            return "the workbook's character set is not supported";
        case FREEXL_CRAFTED_FILE:
            return "the workbook is damaged";
        default:
            return "the Excel 97-2003 workbook cannot be read (freexl error " + std::to_string(code) + ")";
    }
}

class XlsWorkbook final : public Workbook {
  public:
    XlsWorkbook(const void* handle, std::vector<SheetScan> scans) : handle_(handle), scans_(std::move(scans)) {}
    ~XlsWorkbook() override { freexl_close(handle_); }
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    Outcome<void> load() {
        unsigned int count = 0, password = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
            password == FREEXL_BIFF_OBFUSCATED)
            return fail("the workbook is protected with a password");
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count != scans_.size())
            return fail("the workbook's sheet list is damaged");
        for (unsigned short i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(handle_, i, &name) != FREEXL_OK || name == nullptr)
                return fail("the workbook's sheet list is damaged");
            names_.push_back(name);
        }
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        if (int e = freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)); e != FREEXL_OK)
            return fail(freexl_text(e));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (int e = freexl_worksheet_dimensions(handle_, &rows, &cols); e != FREEXL_OK) return fail(freexl_text(e));
        const auto& bool_err = scans_[index].bool_err;
        SheetCells cells;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (int e = freexl_get_cell_value(handle_, r, c, &v); e != FREEXL_OK) return fail(freexl_text(e));
                Cell cell;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        cell = Cell::of_integer(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell = Cell::of_real(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        cell = Cell::of_text(v.value.text_value);
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        cell = Cell::of(CellKind::date_time);
                        break;
                    default:
                        continue;
                }
                if (auto it = bool_err.find(cell_key(r, c)); it != bool_err.end()) cell = Cell::of(it->second);
                if (!cells.add(r, c, std::move(cell))) return std::move(cells).finish();
            }
        }
        return std::move(cells).finish();
    }

  private:
    const void* handle_;
    std::vector<SheetScan> scans_;
    std::vector<std::string> names_;
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_xls_workbook(const std::string& path) {
    auto stream = read_compound_stream(path, {u"Workbook", u"Book"});
    if (!stream) return stream.failure();
    auto scans = scan_workbook_stream(*stream);
    if (!scans) return scans.failure();
    stream->clear();
    stream->shrink_to_fit();

    const void* handle = nullptr;
    if (int e = freexl_open(path.c_str(), &handle); e != FREEXL_OK) {
        if (handle != nullptr) freexl_close(handle);
        return fail(freexl_text(e));
    }
    auto workbook = std::make_unique<XlsWorkbook>(handle, std::move(scans).value());
    if (auto loaded = workbook->load(); !loaded) return loaded.failure();
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace tallyrook
