#include "spreadsheet/workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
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

using Opener = Outcome<std::unique_ptr<Workbook>> (*)(const WorkbookFile&);

}  // namespace

std::uint64_t answer_bytes(std::string_view text) {
    std::uint64_t bytes = text.size();
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b == '"' || b == '\\' || b == '\b' || b == '\t' || b == '\n' || b == '\f' || b == '\r')
            bytes += 1;
        else if (b < 0x20)
            bytes += 5;  // \u00XX
    }
    return bytes;
}

const AnswerCost& SheetCells::spent() const {
    static const AnswerCost nothing{};
    return answered_ != nullptr ? *answered_ : nothing;
}

bool SheetCells::admit(std::uint32_t row, std::uint32_t col, const Cell& cell) {
    if (row >= kMaxSheetRows || col >= kMaxSheetColumns) {
        failure_ = "a cell lies beyond the last row or column of a sheet";
        return false;
    }
    if (placed_.size() >= kMaxAnswerCells - spent().cells) {
        failure_ = answer_cells_cap_text(kMaxAnswerCells);
        return false;
    }
    if (cell.kind != CellKind::text) return true;
    std::uint64_t bytes = answer_bytes(cell.text);
    if (!room_for_text(bytes)) return false;
    text_bytes_ += bytes;
    return true;
}

bool SheetCells::add(std::uint32_t row, std::uint32_t col, const Cell& cell) {
    if (!admit(row, col, cell)) return false;
    placed_.push_back(PlacedCell{row, col, cell});
    return true;
}

bool SheetCells::add(std::uint32_t row, std::uint32_t col, Cell&& cell) {
    if (!admit(row, col, cell)) return false;
    placed_.push_back(PlacedCell{row, col, std::move(cell)});
    return true;
}

bool SheetCells::room_for_text(std::size_t bytes) {
    if (bytes <= kMaxAnswerTextBytes - spent().text_bytes - text_bytes_) return true;
    failure_ = answer_text_cap_text(kMaxAnswerTextBytes >> 20);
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
    // The answer lays the range out from A1: every row above it is a row of the answer, and
    // every row of it starts at column A.
    std::uint64_t height = std::uint64_t{max_row} - min_row + 1;
    std::uint64_t rows = std::uint64_t{max_row} + 1, cells = (std::uint64_t{max_col} + 1) * height;
    const AnswerCost& before = spent();
    if (rows > kMaxAnswerRows - before.rows) return fail(answer_rows_cap_text(kMaxAnswerRows));
    if (cells > kMaxAnswerCells - before.cells) return fail(answer_cells_cap_text(kMaxAnswerCells));
    if (answered_ != nullptr) {
        answered_->rows += rows;
        answered_->cells += cells;
        answered_->text_bytes += text_bytes_;
    }
    range.first_row = min_row;
    range.first_col = min_col;
    range.width = max_col - min_col + 1;
    range.height = static_cast<std::uint32_t>(height);

    // The cells by position, where a later cell at the same position replaces an earlier one.
    // Most readers place them in that order already; the others are sorted through their
    // numbers, which costs four bytes a cell rather than a copy of all.
    range.cells_ = std::move(placed_);
    auto& order = range.order_;
    order.resize(range.cells_.size());
    std::iota(order.begin(), order.end(), 0u);
    auto position = [&](std::uint32_t i) {
        const PlacedCell& p = range.cells_[i];
        return std::pair(p.row, p.col);
    };
    bool in_order = std::adjacent_find(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                        return position(a) >= position(b);
                    }) == order.end();
    if (!in_order) {
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::pair(position(a), a) < std::pair(position(b), b);
        });
        // Of the cells at one position, the last placed counts.
        auto kept = order.begin();
        for (auto it = order.begin(); it != order.end(); ++it)
            if (it + 1 == order.end() || position(it[1]) != position(*it)) *kept++ = *it;
        order.erase(kept, order.end());
    }
    return range;
}

const Cell& UsedRange::at(std::uint32_t row, std::uint32_t col) const {
    static const Cell empty{};
    auto wanted = std::pair(first_row + row, first_col + col);
    auto found = std::lower_bound(order_.begin(), order_.end(), wanted, [&](std::uint32_t i, const auto& key) {
        return std::pair(cells_[i].row, cells_[i].col) < key;
    });
    if (found == order_.end() || std::pair(cells_[*found].row, cells_[*found].col) != wanted) return empty;
    return cells_[*found].cell;
}

Outcome<void> Workbook::count_names() {
    for (const auto& name : sheet_names()) {
        std::uint64_t bytes = answer_bytes(name);
        if (bytes > kMaxAnswerTextBytes - answered_.text_bytes)
            return fail(answer_text_cap_text(kMaxAnswerTextBytes >> 20));
        answered_.text_bytes += bytes;
    }
    return {};
}

std::string too_many_sheets_text() { return "the workbook lists more than " + std::to_string(kMaxSheets) + " sheets"; }

std::string part_too_large_text(const std::string& part) {
    return "part " + part + " is larger than " + std::to_string(kMaxPartBytes >> 20) + " MiB uncompressed";
}

Outcome<WorkbookFile> WorkbookFile::open(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits until something opens its other end, and that
    // may be never.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(os_error_text(std::error_code(errno, std::system_category())));
    WorkbookFile file(fd, 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(os_error_text(std::error_code(errno, std::system_category())));
    if (!S_ISREG(st.st_mode)) return fail(kNotARegularFile);
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    // Reads of a regular file wait for its bytes as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

Outcome<WorkbookFile> WorkbookFile::duplicate() const {
    int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return fail(os_error_text(std::error_code(errno, std::system_category())));
    return WorkbookFile(fd, size_);
}

WorkbookFile::~WorkbookFile() {
    if (fd_ >= 0) ::close(fd_);
}

Outcome<std::unique_ptr<Workbook>> open_workbook(const std::string& path) {
    // A file that cannot be read at all is reported as the system says, whatever its format.
    auto file = WorkbookFile::open(path);
    if (!file) return file.failure();
    auto workbook = [&]() -> Outcome<std::unique_ptr<Workbook>> {
        std::string ext = extension_of(path);
        if (ext == "xls" || ext == "xla") return open_xls_workbook(*file);
        if (ext == "xlsx" || ext == "xlsm" || ext == "xlam") return open_xlsx_workbook(*file);
        if (ext == "xlsb") return open_xlsb_workbook(*file);
        if (ext == "ods") return open_ods_workbook(*file);
        for (Opener open : {&open_xls_workbook, &open_xlsx_workbook, &open_xlsb_workbook, &open_ods_workbook})
            if (auto opened = open(*file)) return opened;
        return fail(kCannotDetectFormat);
    }();
    if (!workbook) return workbook;
    if (auto counted = (*workbook)->count_names(); !counted) return counted.failure();
    return workbook;
}

}  // namespace tallyrook
