// The OpenDocument spreadsheet reader (ods). All sheets live in content.xml, which is parsed once
// when the workbook opens; a sheet is laid out when it is read. Repeated rows and cells are
// expanded only where they hold values, so the trailing empty repeats that cover a whole sheet
// cost nothing, and repeated values count against the sheet's cell limit as they are expanded.

#include <charconv>
#include <optional>

#include "core/text.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/zip_package.h"

namespace tallyrook {

namespace {

std::uint64_t repeat_count(const pugi::xml_node& node, const char* attribute) {
    std::uint64_t n = node.attribute(attribute).as_ullong(1);
    return n == 0 ? 1 : n;
}

// Row groups and text spans may nest; a sheet nested deeper than this is refused rather than
// followed down without end.
constexpr int kMaxNesting = 32;
constexpr const char* kNestedTooDeep = "the sheet nests its content more than 32 levels deep";

// The text of a paragraph's content: runs of spaces, tabs and line breaks are elements of
// their own; spans and links are followed into. False when nested too deeply.
bool append_paragraph(const pugi::xml_node& node, std::string& out, int depth) {
    if (depth > kMaxNesting) return false;
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
            continue;
        }
        if (child.type() != pugi::node_element) continue;
        std::string_view name = local_name(child);
        if (name == "s")
            out.append(static_cast<std::size_t>(std::min<std::uint64_t>(repeat_count(child, "text:c"), 1024)), ' ');
        else if (name == "tab")
            out += '\t';
        else if (name == "line-break")
            out += '\n';
        else if (name != "note" && name != "annotation" && !append_paragraph(child, out, depth + 1))
            return false;
    }
    return true;
}

// The typed value of a cell; empty when it holds none, none when its text nests too deeply.
std::optional<Cell> cell_value(const pugi::xml_node& cell) {
    std::string_view type = cell.attribute("office:value-type").value();
    if (type.empty()) return Cell{};
    if (std::string_view(cell.attribute("calcext:value-type").value()) == "error") return Cell::of(CellKind::error);
    if (type == "float" || type == "percentage" || type == "currency") {
        std::string_view text = trim_whitespace(cell.attribute("office:value").value());
        double value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return Cell::of(CellKind::error);
        return Cell::of_real(value);
    }
    if (type == "date" || type == "time") return Cell::of(CellKind::date_time);
    if (type == "boolean") return Cell::of(CellKind::boolean);
    if (auto given = cell.attribute("office:string-value")) return Cell::of_text(given.value());
    std::string text;
    bool first = true;
    for (auto p = cell.first_child(); p; p = p.next_sibling()) {
        if (local_name(p) != "p") continue;
        if (!first) text += '\n';
        first = false;
        if (!append_paragraph(p, text, 0)) return std::nullopt;
    }
    return Cell::of_text(std::move(text));
}

std::uint32_t position(std::uint64_t n) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::max(kMaxSheetRows, kMaxSheetColumns)));
}

// One sheet's rows, walked in order. Each step answers false once the walk has to stop: a
// cell refused by the sheet's limits, or content nested too deeply.
struct SheetWalk {
    SheetCells cells;
    std::uint64_t next_row = 0;
    bool too_deep = false;

    // The rows of a table or of a group of rows.
    bool rows(const pugi::xml_node& parent, int depth) {
        if (depth > kMaxNesting) return nested_too_deep();
        for (auto node = parent.first_child(); node; node = node.next_sibling()) {
            std::string_view name = local_name(node);
            if (name == "table-row") {
                std::uint64_t repeat = repeat_count(node, "table:number-rows-repeated");
                if (!row(node, repeat)) return false;
                next_row += repeat;
            } else if (name == "table-header-rows" || name == "table-rows" || name == "table-row-group") {
                if (!rows(node, depth + 1)) return false;
            }
        }
        return true;
    }

    bool row(const pugi::xml_node& row_node, std::uint64_t repeat) {
        std::vector<std::pair<std::uint32_t, Cell>> values;
        std::uint64_t col = 0;
        for (auto node = row_node.first_child(); node; node = node.next_sibling()) {
            std::string_view name = local_name(node);
            if (name != "table-cell" && name != "covered-table-cell") continue;
            std::uint64_t span = repeat_count(node, "table:number-columns-repeated");
            auto value = cell_value(node);
            if (!value) return nested_too_deep();
            if (value->kind != CellKind::empty) {
                for (std::uint64_t k = 0; k < span; ++k) {
                    if (!cells.add(position(next_row), position(col + k), *value)) return false;
                    values.emplace_back(position(col + k), *value);
                }
            }
            col += span;
        }
        for (std::uint64_t r = 1; r < repeat && !values.empty(); ++r)
            for (const auto& [c, value] : values)
                if (!cells.add(position(next_row + r), c, value)) return false;
        return true;
    }

    bool nested_too_deep() {
        too_deep = true;
        return false;
    }
};

class OdsWorkbook final : public Workbook {
  public:
    explicit OdsWorkbook(std::unique_ptr<XmlPart> content) : content_(std::move(content)) {}

    Outcome<void> load() {
        auto body = child_named(child_named(content_->doc, "document-content"), "body");
        auto spreadsheet = child_named(body, "spreadsheet");
        if (!spreadsheet) return fail("content.xml holds no spreadsheet");
        for (auto table : spreadsheet.children()) {
            if (local_name(table) != "table") continue;
            names_.push_back(table.attribute("table:name").value());
            tables_.push_back(table);
        }
        return {};
    }

    const std::vector<std::string>& sheet_names() const override { return names_; }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        SheetWalk walk;
        walk.rows(tables_[index], 0);
        if (walk.too_deep) return fail(kNestedTooDeep);
        return std::move(walk.cells).finish();
    }

  private:
    std::unique_ptr<XmlPart> content_;
    std::vector<std::string> names_;
    std::vector<pugi::xml_node> tables_;
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_ods_workbook(const std::string& path) {
    auto package = ZipPackage::open(path);
    if (!package) return package.failure();
    auto content = package->read_xml("content.xml");
    if (!content) return content.failure();
    auto workbook = std::make_unique<OdsWorkbook>(std::move(content).value());
    if (auto loaded = workbook->load(); !loaded) return loaded.failure();
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace tallyrook
