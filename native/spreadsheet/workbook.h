#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/outcome.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// Reading workbooks that users pick: one interface over the four formats (Excel 97-2003,
// Office Open XML, Excel binary, OpenDocument), each reader in its own source file.

// What reading one workbook may cost, whatever its file says. Every sheet of a workbook is
// answered at once, laid out from its cell A1, so the answer is counted over all its sheets
// together as it is laid out: its rows, the empty rows above each sheet's used range included;
// its cells, the empty columns left of each range included; and the bytes its texts take in the
// answer (sheet names included, a control character as its escape). A sheet whose only cell lies
// in its last row answers a million rows, and each further sheet may do so again; a short text in
// a file can stand in many cells (a shared string, a repeated cell). A workbook whose sheets
// together would answer more is refused with the reader's message instead.
inline constexpr std::uint64_t kMaxAnswerCells = 1'000'000;
inline constexpr std::uint64_t kMaxAnswerRows = 1'048'576;
inline constexpr std::uint64_t kMaxAnswerTextBytes = 32ull << 20;
// The largest sheet there is.
inline constexpr std::uint32_t kMaxSheetRows = 1'048'576;
inline constexpr std::uint32_t kMaxSheetColumns = 16'384;
// What reading may inflate from a zipped workbook: any one part, and all the parts it reads
// together, however many sheets name one part or however often one is read: the time a read
// takes follows from the bytes it parses.
inline constexpr std::uint64_t kMaxPartBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxPackageBytes = 128ull << 20;
// A zipped workbook may list so many parts: the zip library keeps a few hundred bytes for each.
inline constexpr std::uint64_t kMaxPackageParts = 100'000;
// A workbook may list so many sheets.
inline constexpr std::size_t kMaxSheets = 10'000;

// One cell as the readers type it. Dates, times and durations, whatever their form in the
// file, are one kind: nothing here needs their value.
enum class CellKind : std::uint8_t { empty, integer, real, text, boolean, date_time, error };

struct Cell {
    CellKind kind = CellKind::empty;
    union {
        std::int64_t integer = 0;  // integer cells
        double real;               // real cells
    };
    std::string text;  // text cells

    static Cell of_integer(std::int64_t v) {
        Cell cell = of(CellKind::integer);
        cell.integer = v;
        return cell;
    }
    // A stored value that is no number (NaN, an infinity) reads as other values that are no
    // number do: as an error value, whose text is empty.
    static Cell of_real(double v) {
        Cell cell = of(std::isfinite(v) ? CellKind::real : CellKind::error);
        cell.real = std::isfinite(v) ? v : 0;
        return cell;
    }
    static Cell of_text(std::string v) {
        Cell cell = of(CellKind::text);
        cell.text = std::move(v);
        return cell;
    }
    static Cell of(CellKind kind) {
        Cell cell;
        cell.kind = kind;
        return cell;
    }
};

// A cell that holds a value, at its position counted from A1 (zero-based).
struct PlacedCell {
    std::uint32_t row;
    std::uint32_t col;
    Cell cell;
};

// A sheet's used range: the smallest rectangle around every cell that holds a value (a
// formatted cell without one does not count), zero-based from A1, and those cells. Only the
// cells that hold a value are kept: an empty position costs nothing.
class UsedRange {
  public:
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // The cell at a position within the range, counted from its top left; an empty cell where
    // none holds a value.
    const Cell& at(std::uint32_t row, std::uint32_t col) const;
    // The cells that hold a value, one for each position, in row order.
    std::size_t cell_count() const { return order_.size(); }
    PlacedCell& cell(std::size_t k) { return cells_[order_[k]]; }
    const PlacedCell& cell(std::size_t k) const { return cells_[order_[k]]; }

  private:
    friend class SheetCells;
    std::deque<PlacedCell> cells_;      // as the reader placed them; a deque never moves them to grow
    std::vector<std::uint32_t> order_;  // of the cells that count, by position
};

// What the sheets of one workbook have answered so far, counted as the answer lays them out.
struct AnswerCost {
    std::uint64_t rows = 0;
    std::uint64_t cells = 0;
    std::uint64_t text_bytes = 0;
};

// The bytes a text takes in the answer: itself, with a quote, a backslash or a control
// character written as its escape.
std::uint64_t answer_bytes(std::string_view text);

// Collects the cells of one sheet in any order and lays them out as its used range, refusing
// a sheet that would take the workbook's answer beyond its caps. A later cell at the same
// position replaces an earlier one.
class SheetCells {
  public:
    // Counted alone, or together with what the other sheets of its workbook have answered.
    SheetCells() = default;
    explicit SheetCells(AnswerCost& answered) : answered_(&answered) {}

    // False once the sheet holds more value cells or more text than the answer has room for,
    // or for a position beyond the largest sheet; the reader may stop there, finish() reports
    // why. A cell is checked before it is copied.
    bool add(std::uint32_t row, std::uint32_t col, const Cell& cell);
    bool add(std::uint32_t row, std::uint32_t col, Cell&& cell);
    // For a reader that builds a cell's text in pieces: false, as add() is, once a text of
    // that many bytes would no longer fit.
    bool room_for_text(std::size_t bytes);
    // The used range, once the rows, cells and text that it adds to the answer are counted in.
    Outcome<UsedRange> finish() &&;
    // Whether a cell was refused.
    bool refused() const { return !failure_.empty(); }

  private:
    bool admit(std::uint32_t row, std::uint32_t col, const Cell& cell);
    const AnswerCost& spent() const;
    AnswerCost* answered_ = nullptr;
    std::deque<PlacedCell> placed_;
    std::uint64_t text_bytes_ = 0;
    std::string failure_;
};

// The message of a workbook that lists more than kMaxSheets sheets.
std::string too_many_sheets_text();
// The message of a part that inflates beyond kMaxPartBytes.
std::string part_too_large_text(const std::string& part);

// An opened workbook: its sheet names in workbook order and, on request, one sheet's used
// range. What the sheets it read answer is counted together: reading the sheets of one workbook
// one after the other costs no more than the caps allow, however many sheets it lists.
class Workbook {
  public:
    virtual ~Workbook() = default;
    virtual const std::vector<std::string>& sheet_names() const = 0;
    virtual Outcome<UsedRange> read_sheet(std::size_t index) = 0;

    // The sheet names counted into the answer; a failure when they alone hold more text than an
    // answer may.
    Outcome<void> count_names();

  protected:
    // The cells of a sheet to be read, counted with everything the workbook answered before.
    SheetCells sheet_cells() { return SheetCells(answered_); }

  private:
    AnswerCost answered_;
};

// A workbook file opened for reading. Only a regular file is read: a FIFO, a device or a folder
// could hold its reader for good or never end, and is refused before anything is read; opening
// never waits for the other end of a FIFO.
class WorkbookFile {
  public:
    static Outcome<WorkbookFile> open(const std::string& path);
    WorkbookFile(WorkbookFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}
    WorkbookFile& operator=(WorkbookFile&&) = delete;
    ~WorkbookFile();

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    // The same file through a descriptor of its own, for a reader that outlives this one.
    Outcome<WorkbookFile> duplicate() const;

  private:
    WorkbookFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

// Opens the workbook at `path`. The extension, exactly as written, chooses the format: "xls"
// and "xla" Excel 97-2003, "xlsx", "xlsm" and "xlam" Office Open XML, "xlsb" Excel binary,
// "ods" OpenDocument. Any other extension, or none, tries those formats in that order and
// fails with kCannotDetectFormat when none opens the file. Fails with the reader's message.
Outcome<std::unique_ptr<Workbook>> open_workbook(const std::string& path);

// The readers, one per format.
Outcome<std::unique_ptr<Workbook>> open_xls_workbook(const WorkbookFile& file);
Outcome<std::unique_ptr<Workbook>> open_xlsx_workbook(const WorkbookFile& file);
Outcome<std::unique_ptr<Workbook>> open_xlsb_workbook(const WorkbookFile& file);
Outcome<std::unique_ptr<Workbook>> open_ods_workbook(const WorkbookFile& file);

}  // namespace tallyrook
