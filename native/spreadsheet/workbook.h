#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/outcome.h"
#include "spreadsheet/texts.h"

namespace tallyrook {

// Reading workbooks that users pick: one interface over the four formats (Excel 97-2003,
// Office Open XML, Excel binary, OpenDocument), each reader in its own source file.

// What one sheet may cost before its reader refuses it: the cells of its grid (every row of
// the used range, counted from column A), the rows above and within the range, the bytes of
// text its cells hold together (a short text in a file can stand in many cells: a shared
// string, a repeated cell), and the uncompressed bytes of any one part of a zipped workbook.
// A workbook may list so many sheets. A sheet or workbook that claims more fails with the
// reader's message instead of exhausting memory.
inline constexpr std::uint64_t kMaxSheetCells = 1'000'000;
inline constexpr std::uint32_t kMaxSheetRows = 1'048'576;
inline constexpr std::uint32_t kMaxSheetColumns = 16'384;
inline constexpr std::uint64_t kMaxSheetTextBytes = 32ull << 20;
inline constexpr std::uint64_t kMaxPartBytes = 64ull << 20;
inline constexpr std::size_t kMaxSheets = 10'000;

// One cell as the readers type it. Dates, times and durations, whatever their form in the
// file, are one kind: nothing here needs their value.
enum class CellKind : std::uint8_t { empty, integer, real, text, boolean, date_time, error };

struct Cell {
    CellKind kind = CellKind::empty;
    std::int64_t integer = 0;  // integer cells
    double real = 0;           // real cells
    std::string text;          // text cells

    static Cell of_integer(std::int64_t v) { return {CellKind::integer, v, 0, {}}; }
    static Cell of_real(double v) { return {CellKind::real, 0, v, {}}; }
    static Cell of_text(std::string v) { return {CellKind::text, 0, 0, std::move(v)}; }
    static Cell of(CellKind kind) { return {kind, 0, 0, {}}; }
};

// A sheet's used range: the smallest rectangle around every cell that holds a value (a
// formatted cell without one does not count), zero-based from A1, with its cells row by row.
struct UsedRange {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Cell> cells;

    const Cell& at(std::uint32_t row, std::uint32_t col) const {
        return cells[static_cast<std::size_t>(row) * width + col];
    }
};

// Collects the cells of one sheet in any order and lays them out as its used range, refusing
// a sheet beyond the limits above. A later cell at the same position replaces an earlier one.
class SheetCells {
  public:
    // False once the sheet holds more value cells than its grid may have or more text than
    // it may hold, or for a position beyond the largest sheet; the reader may stop there,
    // finish() reports why. A cell is checked before it is copied.
    bool add(std::uint32_t row, std::uint32_t col, const Cell& cell);
    bool add(std::uint32_t row, std::uint32_t col, Cell&& cell);
    // For a reader that builds a cell's text in pieces: false, as add() is, once a text of
    // that many bytes would no longer fit.
    bool room_for_text(std::size_t bytes);
    // Room for about this many cells (never more than the limit), when the reader can tell
    // from bytes it holds already.
    void expect(std::size_t cells) { placed_.reserve(std::min<std::size_t>(cells, kMaxSheetCells)); }
    Outcome<UsedRange> finish() &&;
    // Whether a cell was refused.
    bool refused() const { return !failure_.empty(); }

  private:
    bool admit(std::uint32_t row, std::uint32_t col, const Cell& cell);
    struct Placed {
        std::uint32_t row;
        std::uint32_t col;
        Cell cell;
    };
    std::vector<Placed> placed_;
    std::uint64_t text_bytes_ = 0;
    std::string failure_;
};

// The message of a sheet beyond the cell limit.
std::string sheet_too_large_text();
// The message of a sheet beyond the text limit.
std::string sheet_text_too_large_text();
// The message of a workbook that lists more than kMaxSheets sheets.
std::string too_many_sheets_text();
// The messages of a workbook whose sheets together span more grid cells than one sheet may,
// or hold more text than one sheet may: every sheet of a workbook is answered at once.
std::string workbook_too_large_text();
std::string workbook_text_too_large_text();
// The message of a part that inflates beyond kMaxPartBytes.
std::string part_too_large_text(const std::string& part);

// An opened workbook: its sheet names in workbook order and, on request, one sheet's used
// range.
class Workbook {
  public:
    virtual ~Workbook() = default;
    virtual const std::vector<std::string>& sheet_names() const = 0;
    virtual Outcome<UsedRange> read_sheet(std::size_t index) = 0;
};

// Opens the workbook at `path`. The extension, exactly as written, chooses the format: "xls"
// and "xla" Excel 97-2003, "xlsx", "xlsm" and "xlam" Office Open XML, "xlsb" Excel binary,
// "ods" OpenDocument. Any other extension, or none, tries those formats in that order and
// fails with kCannotDetectFormat when none opens the file. Fails with the reader's message.
Outcome<std::unique_ptr<Workbook>> open_workbook(const std::string& path);

// The readers, one per format.
Outcome<std::unique_ptr<Workbook>> open_xls_workbook(const std::string& path);
Outcome<std::unique_ptr<Workbook>> open_xlsx_workbook(const std::string& path);
Outcome<std::unique_ptr<Workbook>> open_xlsb_workbook(const std::string& path);
Outcome<std::unique_ptr<Workbook>> open_ods_workbook(const std::string& path);

}  // namespace tallyrook
