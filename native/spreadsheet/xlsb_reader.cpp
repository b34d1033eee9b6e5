// The Excel binary workbook reader (xlsb). The package is that of Office Open XML, with the
// same relationship parts, but the workbook, shared strings, styles and sheets are streams of
// binary records: a record type and a size, each written in 7-bit groups, then the data. Each
// part is read record by record as it is inflated.

#include <cstring>

#include "spreadsheet/office_workbook.h"
#include "spreadsheet/rk_number.h"
#include "spreadsheet/unicode_text.h"

namespace tallyrook {

namespace {

// Record types used here.
enum : std::uint32_t {
    kRowHeader = 0x00,
    kCellBlank = 0x01,
    kCellRk = 0x02,
    kCellError = 0x03,
    kCellBool = 0x04,
    kCellReal = 0x05,
    kCellString = 0x06,
    kCellSharedString = 0x07,
    kFormulaString = 0x08,
    kFormulaNumber = 0x09,
    kFormulaBool = 0x0A,
    kFormulaError = 0x0B,
    // The same cells without their column: each stands one column right of the cell before.
    kShortBlank = 0x0C,
    kShortRk = 0x0D,
    kShortError = 0x0E,
    kShortBool = 0x0F,
    kShortReal = 0x10,
    kShortString = 0x11,
    kShortSharedString = 0x12,
    kSharedStringItem = 0x13,
    kNumberFormat = 0x2C,
    kCellFormat = 0x2F,
    kCellRichString = 0x3E,  // a text with formatting runs, which are not read
    kSheet = 0x9C,
    kBeginCellFormats = 0x269,
    kEndCellFormats = 0x26A,
};

constexpr const char* kTruncated = kRecordTruncated;

// Bounds-checked little-endian reads over one record's data.
class Bytes {
  public:
    explicit Bytes(std::string_view data) : data_(data) {}

    bool u8(std::uint8_t& v) { return take(&v, 1); }
    bool u16(std::uint16_t& v) { return take(&v, 2); }
    bool u32(std::uint32_t& v) { return take(&v, 4); }
    bool f64(double& v) { return take(&v, 8); }
    bool skip(std::size_t n) {
        if (data_.size() - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    // A wide string: a count of UTF-16 code units, then the units. A nullable one may have the
    // count 0xFFFFFFFF for none.
    bool wide_string(std::string& out, bool nullable = false) {
        std::uint32_t count = 0;
        if (!u32(count)) return false;
        if (nullable && count == 0xFFFFFFFF) {
            out.clear();
            return true;
        }
        if ((data_.size() - pos_) / 2 < count) return false;
        out = utf16le_to_utf8(data_.substr(pos_, std::size_t{count} * 2));
        pos_ += std::size_t{count} * 2;
        return true;
    }

    // A wide string appended to the text that the table is building.
    bool wide_string(StringTable& table) {
        std::uint32_t count = 0;
        if (!u32(count) || (data_.size() - pos_) / 2 < count) return false;
        table.append(utf16le_to_utf8(data_.substr(pos_, std::size_t{count} * 2)));
        pos_ += std::size_t{count} * 2;
        return true;
    }

  private:
    bool take(void* out, std::size_t n) {
        if (data_.size() - pos_ < n) return false;
        std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }

    std::string_view data_;
    std::size_t pos_ = 0;
};

class XlsbWorkbook final : public OfficeWorkbook {
  public:
    using OfficeWorkbook::OfficeWorkbook;

    Outcome<void> load() {
        auto main = main_part(package_);
        if (!main) return main.failure();
        std::vector<ListedSheet> sheets;
        auto listed = each_record(*main, [&](std::uint32_t type, std::string_view data) -> Outcome<bool> {
            if (type != kSheet) return true;
            if (sheets.size() == kMaxSheets) return fail(too_many_sheets_text());
            Bytes in(data);
            ListedSheet sheet;
            if (!in.skip(8) || !in.wide_string(sheet.rel_id, true) || !in.wide_string(sheet.name))
                return fail(kTruncated);
            sheets.push_back(std::move(sheet));
            return true;
        });
        if (!listed) return listed;
        if (sheets.empty()) return fail(*main + " lists no sheet");
        auto parts = add_sheets(*main, std::move(sheets));
        if (!parts) return parts.failure();

        if (!parts->strings.empty() && package_.has(parts->strings)) {
            if (auto loaded = load_shared_strings(parts->strings); !loaded) return loaded;
            shared_strings().shrink();
        }
        if (!parts->styles.empty() && package_.has(parts->styles))
            if (auto loaded = load_styles(parts->styles); !loaded) return loaded;
        return {};
    }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        if (is_chart_sheet(index)) return UsedRange{};
        auto part = sheet_part(index);
        if (!part) return part.failure();
        SheetCells cells = sheet_cells();
        std::uint32_t row = 0;
        std::int64_t previous_col = -1;  // a short cell stands right of the cell before it in its row
        auto read = each_record(*part, [&](std::uint32_t type, std::string_view data) -> Outcome<bool> {
            Bytes in(data);
            if (type == kRowHeader) {
                if (!in.u32(row)) return fail(kTruncated);
                previous_col = -1;
                return true;
            }
            if (type > kShortSharedString && type != kCellRichString) return true;
            bool is_short = type >= kShortBlank && type <= kShortSharedString;
            std::uint32_t col = static_cast<std::uint32_t>(previous_col + 1), style = 0;
            if (!is_short && !in.u32(col)) return fail(kTruncated);
            if (!in.u32(style)) return fail(kTruncated);
            previous_col = col;
            if (type == kCellBlank || type == kShortBlank) return true;
            return add_cell(cells, row, col, is_short ? short_to_long(type) : type, in, style & 0xFFFFFF);
        });
        if (!read) return read.failure();
        return std::move(cells).finish();
    }

  private:
    static std::uint32_t short_to_long(std::uint32_t type) {
        switch (type) {
            case kShortRk:
                return kCellRk;
            case kShortError:
                return kCellError;
            case kShortBool:
                return kCellBool;
            case kShortReal:
                return kCellReal;
            case kShortString:
                return kCellString;
            default:
                return kCellSharedString;
        }
    }

    // Adds the typed value of one cell record; false once the sheet refuses it.
    Outcome<bool> add_cell(SheetCells& cells, std::uint32_t row, std::uint32_t col, std::uint32_t type, Bytes& in,
                           std::uint32_t style) const {
        auto number = [&](Cell cell) { return shows_date(style) ? Cell::of(CellKind::date_time) : cell; };
        auto add = [&](Cell cell) -> Outcome<bool> { return cells.add(row, col, std::move(cell)); };
        switch (type) {
            case kCellRk: {
                std::uint32_t rk;
                if (!in.u32(rk)) return fail(kTruncated);
                return add(number(rk_number(rk)));
            }
            case kCellReal:
            case kFormulaNumber: {
                double v;
                if (!in.f64(v)) return fail(kTruncated);
                return add(number(Cell::of_real(v)));
            }
            case kCellString:
            case kFormulaString:
            case kCellRichString: {
                // A rich text starts with a flags byte; its runs and phonetic text follow the text.
                std::string text;
                if ((type == kCellRichString && !in.skip(1)) || !in.wide_string(text)) return fail(kTruncated);
                return add(Cell::of_text(std::move(text)));
            }
            case kCellSharedString: {
                std::uint32_t i;
                if (!in.u32(i)) return fail(kTruncated);
                auto text = shared_string(i);
                if (!text) return text.failure();
                // Checked before the copy: one long string may stand in many cells.
                if (!cells.room_for_text(text->size())) return false;
                return add(Cell::of_text(std::string(*text)));
            }
            case kCellBool:
            case kFormulaBool:
                return add(Cell::of(CellKind::boolean));
            default:
                return add(Cell::of(CellKind::error));
        }
    }

    Outcome<void> load_shared_strings(const std::string& part) {
        StringTable& strings = shared_strings();
        return each_record(part, [&](std::uint32_t type, std::string_view data) -> Outcome<bool> {
            if (type != kSharedStringItem) return true;
            Bytes in(data);
            if (!in.skip(1) || !in.wide_string(strings)) return fail(part + ": " + kTruncated);
            strings.close();
            if (!strings.within_limit()) return fail(shared_texts_cap_text(kMaxSharedTextBytes >> 20));
            return true;
        });
    }

    // The number formats, wherever the part holds them, and the cell formats of its lists of
    // cell formats, resolved once the part ends.
    Outcome<void> load_styles(const std::string& part) {
        bool in_cell_formats = false;
        CellFormats& formats = cell_formats();
        auto read = each_record(part, [&](std::uint32_t type, std::string_view data) -> Outcome<bool> {
            Bytes in(data);
            if (type == kNumberFormat) {
                std::uint16_t id;
                std::string code;
                if (!in.u16(id) || !in.wide_string(code)) return fail(part + ": " + kTruncated);
                formats.add_number_format(id, code);
            } else if (type == kBeginCellFormats) {
                in_cell_formats = true;
            } else if (type == kEndCellFormats) {
                in_cell_formats = false;
            } else if (type == kCellFormat && in_cell_formats) {
                std::uint16_t parent, id;
                if (!in.u16(parent) || !in.u16(id)) return fail(part + ": " + kTruncated);
                formats.add_cell_format(id);
            }
            return true;
        });
        if (!read) return read;
        formats.resolve();
        return {};
    }

    // Hands each record of the part to `take` until the part ends or `take` answers false or
    // fails.
    template <class Take>
    Outcome<void> each_record(const std::string& part, Take take) const {
        auto reader = package_.open_part(part);
        if (!reader) return reader.failure();
        RecordReader records(std::move(reader).value());
        std::uint32_t type;
        std::string_view data;
        while (true) {
            auto next = records.next(type, data);
            if (!next) return next.failure();
            if (!*next) return {};
            auto went_on = take(type, data);
            if (!went_on) return went_on.failure();
            if (!*went_on) return {};
        }
    }
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_xlsb_workbook(const WorkbookFile& file) {
    return open_office_workbook<XlsbWorkbook>(file);
}

}  // namespace tallyrook
