// The Excel 97-2003 reader (xls, xla): the workbook stream of a compound file, read as BIFF8
// records (Excel 97 and later) or BIFF5 records (Excel 5 and 95). The workbook globals (code
// page, number formats, cell formats, sheet list, table of texts) are read when the workbook
// opens; each sheet's records when it is asked for, from its place in the stream up to the next
// sheet's. The records are read from the file as they are walked, never the stream whole. Every
// field is read through a check against the record it lies in, and every count that the file
// states is bounded by the bytes that carry it, so a damaged file ends in a message and never
// outside its own bytes. Records the reader does not know, of any type, are passed over.

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "spreadsheet/compound_file.h"
#include "spreadsheet/little_endian.h"
#include "spreadsheet/number_formats.h"
#include "spreadsheet/rk_number.h"
#include "spreadsheet/string_table.h"
#include "spreadsheet/unicode_text.h"
#include "spreadsheet/workbook.h"

namespace tallyrook {

namespace {

// Record types used here.
enum : std::uint16_t {
    kFormula = 0x0006,
    kFormulaOld = 0x0406,  // the formula record of Excel 4, which some exporters still write
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRichLabel = 0x00D6,
    kCellFormat = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kNumberFormat = 0x041E,
    kBof = 0x0809,
};

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;
// A chart: the kind of sheet in the sheet list, and the kind of substream in its BOF record.
constexpr std::uint8_t kChartSheet = 2;
constexpr std::uint16_t kChartSubstream = 0x0020;

// A sheet holds embedded charts as substreams of its own (one level down); nothing nests deeper.
constexpr int kMaxNesting = 8;

constexpr const char* kNotXls = "not an Excel 97-2003 workbook";
constexpr const char* kCutShort = "the workbook stream ends inside a record";
constexpr const char* kIntoNextSheet = "a record of the sheet runs into the next sheet's records";
constexpr const char* kBrokenSheetList = "the workbook's sheet list is damaged";
constexpr const char* kBrokenTexts = "the workbook's table of texts is damaged";
constexpr const char* kShortCell = "a cell record ends early";
constexpr const char* kLongText = "a text cell is longer than its record";

std::string too_deep_text() {
    return "the sheet nests its records more than " + std::to_string(kMaxNesting) + " levels deep";
}

struct Record {
    std::uint16_t type = 0;
    std::string_view data;
};

// Walks the records of the workbook stream between two offsets: a type, a size, then the data.
// The records are read from the file as the walk goes on, so a walk costs a buffer of a few
// records whatever the stream's size; a record's data stays valid until the walk moves on.
class RecordWalk {
  public:
    RecordWalk(const CompoundStream& stream, std::uint64_t begin, std::uint64_t end)
        : stream_(&stream), end_(std::min(end, stream.size())), at_(std::min(begin, end_)) {}

    // The next record; false at the end of the walk (where fewer bytes are left than a record
    // header takes, as where zeros pad the stream), or with failure() set when a record runs
    // past the end or the file cannot be read.
    bool next(Record& record) {
        if (!fill(4)) return false;
        std::string_view head(buffer_.data() + pos_, 4);
        std::uint16_t type = le16_at(head, 0), size = le16_at(head, 2);
        if (!fill(4 + std::size_t{size})) {
            if (failure_.empty()) failure_ = end_ == stream_->size() ? kCutShort : kIntoNextSheet;
            return false;
        }
        record = {type, std::string_view(buffer_.data() + pos_ + 4, size)};
        pos_ += 4 + std::size_t{size};
        return true;
    }

    // The data of the next record when it is a CONTINUE record, which carries on the data of
    // the record before it.
    bool next_continue(std::string_view& data) {
        if (!fill(4) || le16_at(std::string_view(buffer_.data() + pos_, 4), 0) != kContinue) return false;
        Record record;
        if (!next(record)) return false;
        data = record.data;
        return true;
    }

    // Why the walk ended early, or empty.
    const std::string& failure() const { return failure_; }

  private:
    // Whether `n` bytes lie buffered from pos_ on, reading on as needed; false when the walk
    // ends before them.
    bool fill(std::size_t n) {
        if (filled_ - pos_ >= n) return true;
        std::memmove(buffer_.data(), buffer_.data() + pos_, filled_ - pos_);
        filled_ -= pos_;
        pos_ = 0;
        if (buffer_.size() < std::max(n, kReadStep)) buffer_.resize(std::max(n, kReadStep));
        while (filled_ < n) {
            if (at_ == end_) return false;
            std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - filled_, end_ - at_));
            auto got = stream_->read(at_, buffer_.data() + filled_, want);
            if (!got) {
                failure_ = got.error();
                return false;
            }
            if (*got == 0) {
                at_ = end_;
                return false;
            }
            filled_ += *got;
            at_ += *got;
        }
        return true;
    }

    static constexpr std::size_t kReadStep = 256 * 1024;
    const CompoundStream* stream_;
    std::uint64_t end_;
    std::uint64_t at_;  // the stream offset of the byte after the buffered ones
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t filled_ = 0;
    std::string failure_;
};

// Bounds-checked little-endian reads over the data of a record and, when given the walk that
// read it, of the CONTINUE records after it, read as one run of bytes. Only characters are told
// apart: characters that go on into the next record start it with a flags byte of their own,
// which says whether they take one byte or two.
class Reader {
  public:
    explicit Reader(std::string_view data, RecordWalk* continues = nullptr) : piece_(data), continues_(continues) {}

    bool u8(std::uint8_t& v) { return take(&v, 1); }
    bool u16(std::uint16_t& v) { return take(&v, 2); }
    bool u32(std::uint32_t& v) { return take(&v, 4); }
    bool f64(double& v) { return take(&v, 8); }
    bool bytes(void* out, std::size_t n) { return take(out, n); }
    bool skip(std::size_t n) { return take(nullptr, n); }
    // n bytes as they are.
    bool raw(std::size_t n, std::string& out) {
        out.resize(n);
        return take(out.data(), n);
    }

    bool at_end() {
        while (pos_ == piece_.size())
            if (!next_piece()) return true;
        return false;
    }

    // `count` characters, one byte each (the low byte of their UTF-16 code unit) or two, as
    // UTF-16LE code units.
    bool chars(std::size_t count, bool wide, std::string& units) {
        units.clear();
        while (count > 0) {
            if (pos_ == piece_.size()) {
                std::uint8_t flags = 0;
                if (!next_piece() || !take(&flags, 1)) return false;
                wide = flags & 1;
                continue;
            }
            std::string_view rest = piece_.substr(pos_);
            std::size_t n = std::min(count, rest.size() / (wide ? 2 : 1));
            if (n == 0) return false;  // half a character before the record ends
            if (wide) {
                units.append(rest.substr(0, 2 * n));
            } else {
                for (std::size_t i = 0; i < n; ++i) {
                    units += rest[i];
                    units += '\0';
                }
            }
            pos_ += wide ? 2 * n : n;
            count -= n;
        }
        return true;
    }

  private:
    bool next_piece() {
        if (continues_ == nullptr || !continues_->next_continue(piece_)) return false;
        pos_ = 0;
        return true;
    }

    // Copies n bytes (or skips them when out is null), across record boundaries.
    bool take(void* out, std::size_t n) {
        auto* to = static_cast<char*>(out);
        while (n > 0) {
            if (pos_ == piece_.size()) {
                if (!next_piece()) return false;
                continue;
            }
            std::size_t k = std::min(n, piece_.size() - pos_);
            if (to != nullptr) {
                std::memcpy(to, piece_.data() + pos_, k);
                to += k;
            }
            pos_ += k;
            n -= k;
        }
        return true;
    }

    std::string_view piece_;
    std::size_t pos_ = 0;
    RecordWalk* continues_;
};

// The texts of a BIFF5 workbook are bytes of its code page (the CODEPAGE record; Windows-1252
// when it has none), turned into UTF-8 through iconv. A byte sequence that the code page does
// not define becomes U+FFFD.
class CodePage {
  public:
    CodePage() = default;
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage() { close(); }

    bool open(std::uint16_t number) {
        close();
        std::string name;
        switch (number) {
            case 367:
                name = "ASCII";
                break;
            case 1200:  // UTF-16 is BIFF8's; its BIFF5 texts are single bytes
                name = "ISO-8859-1";
                break;
            case 10000:
            case 32768:
                name = "MACINTOSH";
                break;
            case 32769:
                name = "CP1252";
                break;
            default:
                name = "CP" + std::to_string(number);
        }
        handle_ = iconv_open("UTF-8", name.c_str());
        return handle_ != kClosed;
    }

    std::string decode(std::string_view bytes) {
        std::string out;
        if (handle_ == kClosed) return out;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        std::size_t in_left = bytes.size();
        char buffer[256];
        while (in_left > 0) {
            char* to = buffer;
            std::size_t room = sizeof buffer;
            std::size_t done = iconv(handle_, &in, &in_left, &to, &room);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out += "\uFFFD";
                ++in;
                --in_left;
                iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* to = buffer;
        std::size_t room = sizeof buffer;
        iconv(handle_, nullptr, nullptr, &to, &room);
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        return out;
    }

  private:
    static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);
    void close() {
        if (handle_ != kClosed) iconv_close(handle_);
        handle_ = kClosed;
    }
    iconv_t handle_ = kClosed;
};

class XlsWorkbook final : public Workbook {
  public:
    explicit XlsWorkbook(CompoundStream stream) : stream_(std::move(stream)) {}

    Outcome<void> load() {
        RecordWalk walk(stream_, 0, stream_.size());
        Record record;
        if (!walk.next(record) || record.type != kBof || record.data.size() < 2) return fail(kNotXls);
        std::uint16_t version = le16_at(record.data, 0);
        if (version != kBiff8 && version != kBiff5) return fail(kNotXls);
        biff8_ = version == kBiff8;
        if (!biff8_ && !code_page_.open(1252)) return fail("the workbook's character set is not supported");

        bool have_texts = false;
        while (walk.next(record) && record.type != kEof) {
            Reader in(record.data);
            switch (record.type) {
                case kFilePass:
                    return fail(kPasswordProtected);
                case kCodePage: {
                    std::uint16_t number = 0;
                    if (!biff8_ && in.u16(number) && !code_page_.open(number))
                        return fail("the workbook's character set is not supported");
                    break;
                }
                // A format only tells dates from plain numbers: a damaged one costs itself, and the
                // cells shown through it read as its id alone tells.
                case kNumberFormat: {
                    std::uint16_t id = 0;
                    std::string code;
                    if (in.u16(id) && read_text(in, biff8_ ? 2 : 1, code)) formats_.add_number_format(id, code);
                    break;
                }
                case kCellFormat: {
                    std::uint16_t font = 0, format = 0;
                    formats_.add_cell_format(in.u16(font) && in.u16(format) ? format : 0);
                    break;
                }
                case kBoundSheet: {
                    std::uint32_t offset = 0;
                    std::uint8_t visibility = 0, kind = 0;
                    std::string name;
                    if (!in.u32(offset) || !in.u8(visibility) || !in.u8(kind) || !read_text(in, 1, name))
                        return fail(kBrokenSheetList);
                    if (names_.size() == kMaxSheets) return fail(too_many_sheets_text());
                    names_.push_back(std::move(name));
                    offsets_.push_back(offset);
                    charts_.push_back(kind == kChartSheet);
                    break;
                }
                case kSst:
                    if (have_texts) break;
                    have_texts = true;
                    if (auto loaded = load_texts(Reader(record.data, &walk)); !loaded) return loaded;
                    break;
                default:
                    break;
            }
        }
        if (!walk.failure().empty()) return fail(walk.failure());

        // Two sheets never share their records. Each sheet's records end, at the latest, where
        // the next sheet's begin.
        std::vector<std::uint32_t> offsets = offsets_;
        std::sort(offsets.begin(), offsets.end());
        if (std::adjacent_find(offsets.begin(), offsets.end()) != offsets.end()) return fail(kBrokenSheetList);
        for (auto offset : offsets_) {
            auto next = std::upper_bound(offsets.begin(), offsets.end(), offset);
            std::uint64_t end = next == offsets.end() ? stream_.size() : *next;
            spans_.push_back(end - std::min<std::uint64_t>(offset, end));
        }

        formats_.resolve();
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        // A sheet's records end where the next sheet's begin: reading every sheet walks the
        // stream once, however the sheet list points into it.
        RecordWalk walk(stream_, offsets_[index], offsets_[index] + spans_[index]);
        Record record;
        if (!walk.next(record) || record.type != kBof || record.data.size() < 4) return fail(kBrokenSheetList);
        // A chart sheet holds the numbers of its chart's series, which are no cells of a sheet.
        if (charts_[index] || le16_at(record.data, 2) == kChartSubstream) return UsedRange{};

        SheetCells cells = sheet_cells();
        // The cells refuse a sheet whose texts together grow too large: a short record that
        // names a long text of the table of texts could otherwise fill memory many times over.
        auto add = [&](std::uint32_t row, std::uint32_t col, Cell cell) {
            return cells.add(row, col, std::move(cell));
        };
        // A formula whose text result follows in a STRING record.
        struct {
            bool awaited = false;
            std::uint16_t row = 0, col = 0;
        } text_result;

        int depth = 1;
        while (depth > 0 && walk.next(record)) {
            if (record.type == kBof) {
                if (++depth > kMaxNesting) return fail(too_deep_text());
                continue;
            }
            if (record.type == kEof) {
                --depth;
                continue;
            }
            if (depth != 1) continue;  // an embedded chart's records

            if (record.type == kString) {
                if (!text_result.awaited) continue;
                Reader in(record.data, &walk);
                std::string text;
                if (!read_text(in, 2, text)) return fail(kLongText);
                text_result.awaited = false;
                if (!add(text_result.row, text_result.col, Cell::of_text(std::move(text)))) break;
                continue;
            }
            if (!is_cell(record.type)) continue;
            text_result.awaited = false;

            bool text = record.type == kLabel || record.type == kRichLabel;
            Reader in(record.data, text ? &walk : nullptr);
            std::uint16_t row = 0, col = 0, format = 0;
            if (!in.u16(row) || !in.u16(col)) return fail(kShortCell);
            if (record.type == kMulRk) {
                // Cells side by side from `col`: a cell format and an RK number each, then the
                // last column.
                std::size_t count = record.data.size() >= 6 ? (record.data.size() - 6) / 6 : 0;
                if (count == 0) return fail(kShortCell);
                for (std::size_t i = 0; i < count; ++i) {
                    std::uint32_t rk = 0;
                    if (!in.u16(format) || !in.u32(rk)) return fail(kShortCell);
                    if (!add(row, static_cast<std::uint32_t>(col + i), number_cell(rk_number(rk), format))) break;
                }
                if (cells.refused()) break;
                continue;
            }
            if (!in.u16(format)) return fail(kShortCell);
            bool formula = record.type == kFormula || record.type == kFormulaOld;
            if (formula && text_result_follows(record.data)) {
                text_result = {true, row, col};
                continue;
            }
            auto cell = cell_value(record.type, in, format);
            if (!cell) return cell.failure();
            if (!add(row, col, std::move(cell).value())) break;
        }
        if (!walk.failure().empty()) return fail(walk.failure());
        return std::move(cells).finish();
    }

  private:
    static bool is_cell(std::uint16_t type) {
        switch (type) {
            case kFormula:
            case kFormulaOld:
            case kMulRk:
            case kRichLabel:
            case kLabelSst:
            case kNumber:
            case kLabel:
            case kBoolErr:
            case kRk:
                return true;
            default:
                return false;
        }
    }

    // A formula keeps its last result in eight bytes: a number, or 0xFFFF in the last two and
    // in the first the kind of a result that is not a number. A text result (kind 0) follows
    // in a STRING record.
    static bool text_result_follows(std::string_view data) {
        return data.size() >= 14 && data[6] == 0 && static_cast<unsigned char>(data[12]) == 0xFF &&
               static_cast<unsigned char>(data[13]) == 0xFF;
    }

    // The value of one cell record after its row, column and cell format.
    Outcome<Cell> cell_value(std::uint16_t type, Reader& in, std::uint16_t format) {
        switch (type) {
            case kNumber: {
                double v = 0;
                if (!in.f64(v)) return fail(kShortCell);
                return number_cell(Cell::of_real(v), format);
            }
            case kRk: {
                std::uint32_t rk = 0;
                if (!in.u32(rk)) return fail(kShortCell);
                return number_cell(rk_number(rk), format);
            }
            case kLabel:
            case kRichLabel: {
                std::string text;
                if (!read_text(in, 2, text)) return fail(kLongText);
                return Cell::of_text(std::move(text));
            }
            case kLabelSst: {
                std::uint32_t i = 0;
                if (!in.u32(i)) return fail(kShortCell);
                if (i >= texts_.size()) return fail("shared string " + std::to_string(i) + " does not exist");
                return Cell::of_text(std::string(texts_[i]));
            }
            case kBoolErr: {
                std::uint8_t value = 0, is_error = 0;
                if (!in.u8(value) || !in.u8(is_error)) return fail(kShortCell);
                return Cell::of(is_error ? CellKind::error : CellKind::boolean);
            }
            default: {  // a formula
                unsigned char result[8];
                if (!in.bytes(result, sizeof result)) return fail(kShortCell);
                if (result[6] != 0xFF || result[7] != 0xFF) {
                    double v;
                    std::memcpy(&v, result, sizeof v);
                    return number_cell(Cell::of_real(v), format);
                }
                switch (result[0]) {
                    case 1:
                        return Cell::of(CellKind::boolean);
                    case 3:
                        return Cell::of_text({});
                    default:
                        return Cell::of(CellKind::error);
                }
            }
        }
    }

    // A number shown through a date or time format reads as a date.
    Cell number_cell(Cell cell, std::uint16_t format) const {
        return formats_.shows_date(format) ? Cell::of(CellKind::date_time) : cell;
    }

    // A text: its number of characters in `length_bytes` bytes, then in BIFF8 a flags byte and
    // the characters (with a count of formatting runs and a size of phonetic data before them,
    // and the runs and data after them, when the flags say so), in BIFF5 bytes of the code page.
    bool read_text(Reader& in, int length_bytes, std::string& out, bool extended = false) {
        std::uint16_t count = 0;
        if (length_bytes == 1) {
            std::uint8_t short_count = 0;
            if (!in.u8(short_count)) return false;
            count = short_count;
        } else if (!in.u16(count)) {
            return false;
        }
        std::string units;
        if (!biff8_) {
            if (!in.raw(count, units)) return false;
            out = code_page_.decode(units);
            return true;
        }
        std::uint8_t flags = 0;
        std::uint16_t runs = 0;
        std::uint32_t phonetic = 0;
        if (!in.u8(flags)) return false;
        if (extended && (flags & 0x08) && !in.u16(runs)) return false;
        if (extended && (flags & 0x04) && !in.u32(phonetic)) return false;
        if (!in.chars(count, flags & 1, units)) return false;
        if (!in.skip(4 * std::size_t{runs}) || !in.skip(phonetic)) return false;
        out = utf16le_to_utf8(units);
        return true;
    }

    // The table of texts: a total count of uses, a count of texts, then the texts, running on
    // into CONTINUE records.
    Outcome<void> load_texts(Reader in) {
        std::uint32_t uses = 0, count = 0;
        if (!in.u32(uses) || !in.u32(count)) return fail(kBrokenTexts);
        std::string text;
        while (texts_.size() < count && !in.at_end()) {
            if (!read_text(in, 2, text, true)) return fail(kBrokenTexts);
            texts_.add(text);
            if (!texts_.within_limit()) return fail(shared_texts_cap_text(kMaxSharedTextBytes >> 20));
        }
        texts_.shrink();
        return {};
    }

    CompoundStream stream_;
    bool biff8_ = true;
    CodePage code_page_;
    CellFormats formats_;
    StringTable texts_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> offsets_;  // of each sheet's BOF record in the stream
    std::vector<std::uint64_t> spans_;    // of the stream from there to the next sheet or the end
    std::vector<bool> charts_;            // whether the sheet list calls each sheet a chart
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_xls_workbook(const WorkbookFile& file) {
    auto stream = open_compound_stream(file, {u"Workbook", u"Book"});
    if (!stream) return stream.failure();
    auto workbook = std::make_unique<XlsWorkbook>(std::move(stream).value());
    if (auto loaded = workbook->load(); !loaded) return loaded.failure();
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace tallyrook
