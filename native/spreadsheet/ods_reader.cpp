// The OpenDocument spreadsheet reader (ods). All sheets live in content.xml, which is streamed:
// opening the workbook walks it once for the sheet names, and reading a sheet walks it again
// up to the end of that sheet, collecting its cells; the walk pauses there, so reading the
// sheets in order walks the part once more in all. Repeated rows and cells are expanded only
// where they hold values, so the trailing empty repeats that cover a whole sheet cost nothing,
// and repeated values count against the sheet's limits as they are expanded.

#include <charconv>
#include <limits>
#include <optional>

#include "core/text.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/xml_stream.h"

namespace tallyrook {

namespace {

constexpr std::uint64_t kMaxRepeat = std::numeric_limits<std::uint64_t>::max();

std::uint64_t repeat_count(const XmlAttributes& a, std::string_view attribute) {
    const char* value = a[attribute];
    std::uint64_t n = value == nullptr ? 1 : parse_unsigned(value, kMaxRepeat);
    return n == 0 ? 1 : n;
}

// Row groups and text spans may nest; a sheet nested deeper than this is refused rather than
// followed down without end.
constexpr int kMaxNesting = 32;
constexpr const char* kNestedTooDeep = "the sheet nests its content more than 32 levels deep";

// Row and column counts add up without wrapping around: a position past the largest sheet is
// refused when a value lands there.
std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return b > kMaxRepeat - a ? kMaxRepeat : a + b; }

std::uint32_t position(std::uint64_t n) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::max(kMaxSheetRows, kMaxSheetColumns)));
}

// Walks content.xml table by table. Every table's name is handed to `names` when it is given;
// the cells of the table `collect` names are gathered, and the walk pauses at that table's
// end. A table nested too deeply, or refused by its limits, stops the walk.
class OdsWalker final : public XmlHandler {
  public:
    std::vector<std::string>* names = nullptr;
    std::optional<std::size_t> collect;
    SheetCells cells;
    std::size_t tables_done = 0;  // tables walked to their end
    bool spreadsheet_seen = false;
    bool too_deep = false;  // the table being walked nests its content too deeply
    std::string failure;    // a failure of the workbook as a whole

    XmlStep start(int depth, std::string_view name, const XmlAttributes& a) override {
        std::string_view local = local_name(name);
        if (table_depth_ == 0) return outside_tables(depth, local, a);
        const Node parent = nodes_.back();
        Node node{Role::skip, 0};
        switch (parent.role) {
            case Role::rows:
                if (local == "table-row") {
                    node.role = Role::row;
                    start_row(a);
                } else if (local == "table-header-rows" || local == "table-rows" || local == "table-row-group") {
                    node = {Role::rows, parent.level + 1};
                }
                break;
            case Role::row:
                if (local == "table-cell" || local == "covered-table-cell") {
                    node.role = Role::cell;
                    start_cell(a);
                }
                break;
            case Role::cell:
                if (local == "p" && wants_text_) {
                    node = {Role::paragraph, 0};
                    if (paragraphs_++ > 0) append("\n");
                }
                break;
            case Role::paragraph:
                if (local == "s") {
                    const char* count = a["text:c"];
                    std::uint64_t n = count == nullptr ? 1 : parse_unsigned(count, kMaxRepeat);
                    append(std::string(static_cast<std::size_t>(std::min<std::uint64_t>(n == 0 ? 1 : n, 1024)), ' '));
                } else if (local == "tab") {
                    append("\t");
                } else if (local == "line-break") {
                    append("\n");
                } else if (local != "note" && local != "annotation") {
                    node = {Role::paragraph, parent.level + 1};
                }
                break;
            case Role::skip:
                break;
        }
        if (node.level > kMaxNesting) {
            too_deep = true;
            return XmlStep::stop;
        }
        nodes_.push_back(node);
        return cells.refused() ? XmlStep::stop : XmlStep::next;
    }

    XmlStep end(int depth, std::string_view) override {
        if (table_depth_ == 0) {
            if (depth == 3) in_spreadsheet_ = false;
            if (depth == 2) in_body_ = false;
            return XmlStep::next;
        }
        Node node = nodes_.back();
        nodes_.pop_back();
        if (node.role == Role::cell && !end_cell()) return XmlStep::stop;
        if (node.role == Role::row && !end_row()) return XmlStep::stop;
        if (depth != table_depth_) return XmlStep::next;
        table_depth_ = 0;
        bool collected = collecting_;
        collecting_ = false;
        ++tables_done;
        return collected ? XmlStep::pause : XmlStep::next;
    }

    XmlStep text(std::string_view piece) override {
        if (table_depth_ == 0 || nodes_.back().role != Role::paragraph) return XmlStep::next;
        append(piece);
        return cells.refused() ? XmlStep::stop : XmlStep::next;
    }

  private:
    // What an element inside a table is to the walk: a holder of rows (the table or a group
    // of rows), a row, a cell, the content of a paragraph, or anything else, passed over.
    enum class Role { rows, row, cell, paragraph, skip };
    struct Node {
        Role role;
        int level;  // how deep within nested row groups or within a paragraph
    };

    XmlStep outside_tables(int depth, std::string_view local, const XmlAttributes& a) {
        if (depth == 1) in_root_ = local == "document-content";
        if (depth == 2 && in_root_ && local == "body" && !body_seen_) in_body_ = body_seen_ = true;
        if (depth == 3 && in_body_ && local == "spreadsheet" && !spreadsheet_seen)
            in_spreadsheet_ = spreadsheet_seen = true;
        if (depth != 4 || !in_spreadsheet_ || local != "table") return XmlStep::next;
        if (names != nullptr) {
            if (names->size() == kMaxSheets) {
                failure = too_many_sheets_text();
                return XmlStep::stop;
            }
            const char* name = a["table:name"];
            names->push_back(name ? name : "");
        }
        table_depth_ = depth;
        collecting_ = collect == tables_done;
        nodes_.assign(1, Node{Role::rows, 0});
        next_row_ = 0;
        return XmlStep::next;
    }

    void start_row(const XmlAttributes& a) {
        row_repeat_ = repeat_count(a, "table:number-rows-repeated");
        next_col_ = 0;
        row_values_.clear();
    }

    void start_cell(const XmlAttributes& a) {
        span_ = repeat_count(a, "table:number-columns-repeated");
        wants_text_ = false;
        paragraphs_ = 0;
        value_ = Cell{};
        text_.clear();
        const char* type_value = a["office:value-type"];
        std::string_view type = type_value ? type_value : "";
        if (type.empty()) return;
        const char* calc_type = a["calcext:value-type"];
        if (calc_type != nullptr && std::string_view(calc_type) == "error") {
            value_ = Cell::of(CellKind::error);
        } else if (type == "float" || type == "percentage" || type == "currency") {
            const char* given = a["office:value"];
            std::string_view text = trim_whitespace(given ? given : "");
            double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            bool number = ec == std::errc() && end == text.data() + text.size() && !text.empty();
            value_ = number ? Cell::of_real(value) : Cell::of(CellKind::error);
        } else if (type == "date" || type == "time") {
            value_ = Cell::of(CellKind::date_time);
        } else if (type == "boolean") {
            value_ = Cell::of(CellKind::boolean);
        } else if (const char* given = a["office:string-value"]) {
            value_ = Cell::of_text(given);
        } else {
            value_ = Cell::of_text("");
            wants_text_ = true;
        }
    }

    // Text of the cell being read, gathered only for the table being collected.
    void append(std::string_view piece) {
        if (!collecting_) return;
        text_.append(piece);
        cells.room_for_text(text_.size());
    }

    bool end_cell() {
        std::uint64_t col = next_col_;
        next_col_ = plus(next_col_, span_);
        if (!collecting_ || value_.kind == CellKind::empty) return true;
        if (wants_text_) value_.text = std::move(text_);
        for (std::uint64_t k = 0; k < span_; ++k) {
            if (!cells.add(position(next_row_), position(plus(col, k)), value_)) return false;
            if (row_repeat_ > 1) row_values_.emplace_back(position(plus(col, k)), value_);
        }
        return true;
    }

    bool end_row() {
        for (std::uint64_t r = 1; r < row_repeat_ && !row_values_.empty(); ++r)
            for (const auto& [c, value] : row_values_)
                if (!cells.add(position(plus(next_row_, r)), c, value)) return false;
        next_row_ = plus(next_row_, row_repeat_);
        return true;
    }

    bool in_root_ = false;
    bool in_body_ = false;
    bool body_seen_ = false;
    bool in_spreadsheet_ = false;
    int table_depth_ = 0;  // the depth of the table being walked, or 0
    bool collecting_ = false;
    std::vector<Node> nodes_;  // the elements open within the table, the table first
    std::uint64_t next_row_ = 0;
    std::uint64_t row_repeat_ = 1;
    std::uint64_t next_col_ = 0;
    std::vector<std::pair<std::uint32_t, Cell>> row_values_;  // a repeated row's values
    std::uint64_t span_ = 1;
    Cell value_;
    bool wants_text_ = false;  // the value is the text of the cell's paragraphs
    int paragraphs_ = 0;
    std::string text_;
};

class OdsWorkbook final : public Workbook {
  public:
    explicit OdsWorkbook(ZipPackage package) : package_(std::move(package)) {}

    Outcome<void> load() {
        OdsWalker listing;
        listing.names = &names_;
        auto walked = parse_part(package_, kContent, listing);
        if (!walked) return walked.failure();
        if (!listing.failure.empty()) return fail(listing.failure);
        if (!listing.spreadsheet_seen) return fail("content.xml holds no spreadsheet");
        // The walk cannot follow a table nested too deeply: the workbook ends with it, and it
        // fails when it is read.
        if (listing.too_deep) too_deep_table_ = names_.size() - 1;
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        if (index == too_deep_table_) return fail(kNestedTooDeep);
        // A walk paused before this table goes on; otherwise the part is walked from its start.
        if (!stream_ || walker_.tables_done > index) {
            stream_.reset();
            walker_ = OdsWalker{};
            auto stream = XmlStream::open(package_, kContent, walker_);
            if (!stream) return stream.failure();
            stream_.emplace(std::move(stream).value());
        }
        walker_.collect = index;
        walker_.cells = sheet_cells();
        auto walked = stream_->run();
        if (!walked || *walked != XmlEnd::paused) stream_.reset();
        if (!walked) return walked.failure();
        if (walker_.too_deep) return fail(kNestedTooDeep);
        return std::move(walker_.cells).finish();
    }

  private:
    static constexpr const char* kContent = "content.xml";
    ZipPackage package_;
    std::vector<std::string> names_;
    std::size_t too_deep_table_ = std::numeric_limits<std::size_t>::max();
    OdsWalker walker_;
    std::optional<XmlStream> stream_;  // walks with walker_
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_ods_workbook(const WorkbookFile& file) {
    auto package = ZipPackage::open(file);
    if (!package) return package.failure();
    auto workbook = std::make_unique<OdsWorkbook>(std::move(package).value());
    if (auto loaded = workbook->load(); !loaded) return loaded.failure();
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace tallyrook
