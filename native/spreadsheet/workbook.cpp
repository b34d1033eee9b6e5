#include "spreadsheet/workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/text.h"

namespace tallyrook {

namespace {

// The text after the last "." of the file name; a name whose only "." is its first character
// has none.
std::string extension_of(const std::string& path) {
    auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

using Opener = Outcome<std::unique_ptr<Workbook>> (*)(const std::string&);

}  // namespace

bool SheetCells::admit(std::uint32_t row, std::uint32_t col, const Cell& cell) {
    if (row >= kMaxSheetRows || col >= kMaxSheetColumns) {
        failure_ = "a cell lies beyond the last row or column of a sheet";
        return false;
    }
    if (placed_.size() == kMaxSheetCells) {
        failure_ = sheet_too_large_text();
        return false;
    }
    if (!room_for_text(cell.text.size())) return false;
    text_bytes_ += cell.text.size();
    return true;
}

bool SheetCells::add(std::uint32_t row, std::uint32_t col, const Cell& cell) {
    if (!admit(row, col, cell)) return false;
    placed_.push_back(Placed{row, col, cell});
    return true;
}

bool SheetCells::add(std::uint32_t row, std::uint32_t col, Cell&& cell) {
    if (!admit(row, col, cell)) return false;
    placed_.push_back(Placed{row, col, std::move(cell)});
    return true;
}

bool SheetCells::room_for_text(std::size_t bytes) {
    if (bytes <= kMaxSheetTextBytes - text_bytes_) return true;
    failure_ = sheet_text_too_large_text();
    return false;
}

Outcome<UsedRange> SheetCells::finish() && {
    if (!failure_.empty()) return fail(failure_);
    UsedRange range;
    if (placed_.empty()) return range;
    std::uint32_t min_row = placed_[0].row, max_row = min_row, min_col = placed_[0].col, max_col = min_col;
    for (const auto& p : placed_) {
        min_row = std::min(min_row, p.row);
        max_row = std::max(max_row, p.row);
        min_col = std::min(min_col, p.col);
        max_col = std::max(max_col, p.col);
    }
    std::uint64_t height = std::uint64_t{max_row} - min_row + 1;
    // Every row of the reply's grid starts at column A.
    if ((std::uint64_t{max_col} + 1) * height > kMaxSheetCells) return fail(sheet_too_large_text());
    range.first_row = min_row;
    range.first_col = min_col;
    range.width = max_col - min_col + 1;
    range.height = static_cast<std::uint32_t>(height);

    // Cells in row order, where a later cell at the same position replaces an earlier one; most
    // readers add them in that order already.
    auto before = [](const Placed& a, const Placed& b) { return a.row < b.row || (a.row == b.row && a.col < b.col); };
    if (!std::is_sorted(placed_.begin(), placed_.end(), before))
        std::stable_sort(placed_.begin(), placed_.end(), before);
    range.cells.reserve(static_cast<std::size_t>(range.width) * range.height);
    auto next = placed_.begin();
    for (std::uint32_t r = min_row; r <= max_row; ++r) {
        for (std::uint32_t c = min_col; c <= max_col; ++c) {
            if (next == placed_.end() || next->row != r || next->col != c) {
                range.cells.emplace_back();
                continue;
            }
            while (next + 1 != placed_.end() && next[1].row == r && next[1].col == c) ++next;
            range.cells.push_back(std::move(next->cell));
            ++next;
        }
    }
    placed_.clear();
    return range;
}

std::string sheet_too_large_text() { return "the sheet spans more than " + std::to_string(kMaxSheetCells) + " cells"; }

std::string sheet_text_too_large_text() {
    return "the sheet holds more than " + std::to_string(kMaxSheetTextBytes >> 20) + " MiB of text";
}

std::string workbook_too_large_text() {
    return "the sheets together span more than " + std::to_string(kMaxSheetCells) + " cells";
}

std::string workbook_text_too_large_text() {
    return "the sheets together hold more than " + std::to_string(kMaxSheetTextBytes >> 20) + " MiB of text";
}

std::string too_many_sheets_text() { return "the workbook lists more than " + std::to_string(kMaxSheets) + " sheets"; }

std::string part_too_large_text(const std::string& part) {
    return "part " + part + " is larger than " + std::to_string(kMaxPartBytes >> 20) + " MiB uncompressed";
}

Outcome<std::unique_ptr<Workbook>> open_workbook(const std::string& path) {
    // A file that cannot be read at all is reported as the system says, whatever its format.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(std::error_code(errno, std::system_category())));
    ::close(fd);

    std::string ext = extension_of(path);
    if (ext == "xls" || ext == "xla") return open_xls_workbook(path);
    if (ext == "xlsx" || ext == "xlsm" || ext == "xlam") return open_xlsx_workbook(path);
    if (ext == "xlsb") return open_xlsb_workbook(path);
    if (ext == "ods") return open_ods_workbook(path);
    for (Opener open : {&open_xls_workbook, &open_xlsx_workbook, &open_xlsb_workbook, &open_ods_workbook})
        if (auto workbook = open(path)) return workbook;
    return fail(kCannotDetectFormat);
}

}  // namespace tallyrook
