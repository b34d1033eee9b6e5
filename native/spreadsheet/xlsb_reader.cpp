// The Excel binary workbook reader (xlsb). The package is that of Office Open XML, with the
// same relationship parts, but the workbook, shared strings, styles and sheets are streams of
// binary records: a record type and a size, each written in 7-bit groups, then the data.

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
    kSheet = 0x9C,
    kBeginCellFormats = 0x269,
    kEndCellFormats = 0x26A,
};

constexpr const char* kTruncated = "a record ends early";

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

// Walks the records of one binary part.
class Records {
  public:
    explicit Records(std::string_view part) : part_(part) {}

    // The next record; false at the end, or with bad() set when the part is cut short.
    bool next(std::uint32_t& type, std::string_view& data) {
        if (pos_ >= part_.size()) return false;
        std::uint8_t b = byte();
        type = b & 0x7F;
        if (b & 0x80) {
            if (pos_ >= part_.size()) return broken();
            type |= static_cast<std::uint32_t>(byte() & 0x7F) << 7;
        }
        std::uint32_t size = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 21 || pos_ >= part_.size()) return broken();
            b = byte();
            size |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (part_.size() - pos_ < size) return broken();
        data = part_.substr(pos_, size);
        pos_ += size;
        return true;
    }
    bool bad() const { return bad_; }

  private:
    std::uint8_t byte() { return static_cast<std::uint8_t>(part_[pos_++]); }
    bool broken() {
        bad_ = true;
        return false;
    }
    std::string_view part_;
    std::size_t pos_ = 0;
    bool bad_ = false;
};

class XlsbWorkbook final : public OfficeWorkbook {
  public:
    using OfficeWorkbook::OfficeWorkbook;

    Outcome<void> load() {
        auto main = main_part(package_);
        if (!main) return main.failure();
        auto workbook = package_.read(*main);
        if (!workbook) return workbook.failure();
        auto rels = read_relationships(package_, *main);
        if (!rels) return rels.failure();

        Records records(*workbook);
        std::uint32_t type;
        std::string_view data;
        while (records.next(type, data)) {
            if (type != kSheet) continue;
            Bytes in(data);
            std::string rel_id, name;
            if (!in.skip(8) || !in.wide_string(rel_id, true) || !in.wide_string(name)) return fail(kTruncated);
            add_sheet(std::move(name), part_with_id(*rels, rel_id));
        }
        if (records.bad()) return fail(*main + ": " + kTruncated);
        if (sheet_names().empty()) return fail(*main + " lists no sheet");

        if (auto strings = related_part(*rels, "sharedStrings"); !strings.empty() && package_.has(strings))
            if (auto loaded = load_shared_strings(strings); !loaded) return loaded;
        if (auto styles = related_part(*rels, "styles"); !styles.empty() && package_.has(styles))
            if (auto loaded = load_styles(styles); !loaded) return loaded;
        return {};
    }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        auto name = sheet_part(index);
        if (!name) return name.failure();
        auto part = package_.read(*name);
        if (!part) return part.failure();
        SheetCells cells;
        Records records(*part);
        std::uint32_t type, row = 0;
        std::int64_t previous_col = -1;  // a short cell stands right of the cell before it in its row
        std::string_view data;
        while (records.next(type, data)) {
            Bytes in(data);
            if (type == kRowHeader) {
                if (!in.u32(row)) return fail(kTruncated);
                previous_col = -1;
                continue;
            }
            if (type > kShortSharedString) continue;
            bool is_short = type >= kShortBlank;
            std::uint32_t col = static_cast<std::uint32_t>(previous_col + 1), style = 0;
            if (!is_short && !in.u32(col)) return fail(kTruncated);
            if (!in.u32(style)) return fail(kTruncated);
            previous_col = col;
            if (type == kCellBlank || type == kShortBlank) continue;
            auto value = cell_value(is_short ? short_to_long(type) : type, in, style & 0xFFFFFF);
            if (!value) return value.failure();
            if (!cells.add(row, col, std::move(value).value())) return std::move(cells).finish();
        }
        if (records.bad()) return fail(*name + ": " + kTruncated);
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

    Outcome<Cell> cell_value(std::uint32_t type, Bytes& in, std::uint32_t style) const {
        auto number = [&](Cell cell) { return shows_date(style) ? Cell::of(CellKind::date_time) : cell; };
        switch (type) {
            case kCellRk: {
                std::uint32_t rk;
                if (!in.u32(rk)) return fail(kTruncated);
                return number(rk_number(rk));
            }
            case kCellReal:
            case kFormulaNumber: {
                double v;
                if (!in.f64(v)) return fail(kTruncated);
                return number(Cell::of_real(v));
            }
            case kCellString:
            case kFormulaString: {
                std::string text;
                if (!in.wide_string(text)) return fail(kTruncated);
                return Cell::of_text(std::move(text));
            }
            case kCellSharedString: {
                std::uint32_t i;
                if (!in.u32(i)) return fail(kTruncated);
                return shared_string(i);
            }
            case kCellBool:
            case kFormulaBool:
                return Cell::of(CellKind::boolean);
            default:
                return Cell::of(CellKind::error);
        }
    }

    Outcome<void> load_shared_strings(const std::string& part) {
        auto bytes = package_.read(part);
        if (!bytes) return bytes.failure();
        Records records(*bytes);
        std::uint32_t type;
        std::string_view data;
        while (records.next(type, data)) {
            if (type != kSharedStringItem) continue;
            Bytes in(data);
            std::string text;
            if (!in.skip(1) || !in.wide_string(text)) return fail(part + ": " + kTruncated);
            add_shared_string(std::move(text));
        }
        if (records.bad()) return fail(part + ": " + kTruncated);
        return {};
    }

    Outcome<void> load_styles(const std::string& part) {
        auto bytes = package_.read(part);
        if (!bytes) return bytes.failure();
        Records records(*bytes);
        std::uint32_t type;
        std::string_view data;
        bool in_cell_formats = false;
        while (records.next(type, data)) {
            Bytes in(data);
            if (type == kNumberFormat) {
                std::uint16_t id;
                std::string code;
                if (!in.u16(id) || !in.wide_string(code)) return fail(part + ": " + kTruncated);
                add_number_format(id, code);
            } else if (type == kBeginCellFormats) {
                in_cell_formats = true;
            } else if (type == kEndCellFormats) {
                in_cell_formats = false;
            } else if (type == kCellFormat && in_cell_formats) {
                std::uint16_t parent, id;
                if (!in.u16(parent) || !in.u16(id)) return fail(part + ": " + kTruncated);
                add_cell_format(id);
            }
        }
        if (records.bad()) return fail(part + ": " + kTruncated);
        return {};
    }
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_xlsb_workbook(const std::string& path) {
    return open_office_workbook<XlsbWorkbook>(path);
}

}  // namespace tallyrook
