// The Office Open XML reader (xlsx, xlsm, xlam): the workbook part lists the sheets, the shared
// strings and the styles are read once when the workbook opens, and each sheet's part is
// inflated and parsed when it is read.

#include <charconv>
#include <cstring>

#include "core/text.h"
#include "spreadsheet/office_workbook.h"
#include "spreadsheet/unicode_text.h"

namespace tallyrook {

namespace {

// Text as stored, with the "_xHHHH_" escapes of characters that XML cannot carry decoded.
std::string unescape_ooxml(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            if (ec == std::errc() && end == text.data() + i + 6) {
                char32_t c = code >= 0xD800 && code <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(code);
                out += encode_utf8(std::u32string_view(&c, 1));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a shared string or an inline string: its own <t>, or the <t> of each run, with
// phonetic runs left out.
std::string string_item_text(const pugi::xml_node& item) {
    std::string text;
    for (auto part = item.first_child(); part; part = part.next_sibling()) {
        std::string_view name = local_name(part);
        if (name == "t")
            text += part.child_value();
        else if (name == "r")
            text += child_named(part, "t").child_value();
    }
    return unescape_ooxml(text);
}

// "AB12" as zero-based column and row.
bool parse_reference(const char* ref, std::uint32_t& col, std::uint32_t& row) {
    std::uint64_t c = 0, r = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        c = c * 26 + static_cast<std::uint64_t>(*p - 'A' + 1);
        if (c > kMaxSheetColumns) return false;
    }
    if (p == ref || *p < '1' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        r = r * 10 + static_cast<std::uint64_t>(*p - '0');
        if (r > kMaxSheetRows) return false;
    }
    if (*p != '\0') return false;
    col = static_cast<std::uint32_t>(c - 1);
    row = static_cast<std::uint32_t>(r - 1);
    return true;
}

// Numbers in XML may carry XML white space around them.
std::string_view without_xml_space(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

bool parse_real(std::string_view text, double& value) {
    text = without_xml_space(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parse_index(const char* text, std::uint32_t& value) {
    std::string_view s = without_xml_space(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Fewer bytes of sheet XML than a cell takes at the least (<c r="A1"><v>1</v></c> is 25), so a
// guess from the part's size is never short, and over by little for sheets of ordinary cells.
constexpr std::size_t kSheetBytesPerCell = 24;

class XlsxWorkbook final : public OfficeWorkbook {
  public:
    using OfficeWorkbook::OfficeWorkbook;

    Outcome<void> load() {
        auto main = main_part(package_);
        if (!main) return main.failure();
        auto workbook = package_.read_xml(*main);
        if (!workbook) return workbook.failure();
        auto root = child_named((*workbook)->doc, "workbook");
        if (!root) return fail(*main + " is not a workbook");
        auto rels = read_relationships(package_, *main);
        if (!rels) return rels.failure();

        for (auto sheet : child_named(root, "sheets").children()) {
            if (local_name(sheet) != "sheet") continue;
            add_sheet(sheet.attribute("name").value(), part_with_id(*rels, attribute_named(sheet, "id").value()));
        }
        if (auto strings = related_part(*rels, "sharedStrings"); !strings.empty() && package_.has(strings)) {
            auto loaded = load_shared_strings(strings);
            if (!loaded) return loaded;
        }
        if (auto styles = related_part(*rels, "styles"); !styles.empty() && package_.has(styles)) {
            auto loaded = load_styles(styles);
            if (!loaded) return loaded;
        }
        return {};
    }

    Outcome<UsedRange> read_sheet(std::size_t index) override {
        auto part = sheet_part(index);
        if (!part) return part.failure();
        auto xml = package_.read_xml(*part);
        if (!xml) return xml.failure();
        SheetCells cells;
        cells.expect((*xml)->bytes.size() / kSheetBytesPerCell);
        auto data = child_named(child_named((*xml)->doc, "worksheet"), "sheetData");
        std::uint32_t next_row = 0;
        for (auto row = data.first_child(); row; row = row.next_sibling()) {
            if (local_name(row) != "row") continue;
            std::uint32_t row_index = next_row;
            if (auto r = row.attribute("r")) {
                if (!parse_index(r.value(), row_index) || row_index == 0) return fail(bad_row_text(r.value()));
                --row_index;
            }
            next_row = row_index + 1;
            std::uint32_t next_col = 0;
            for (auto c = row.first_child(); c; c = c.next_sibling()) {
                if (local_name(c) != "c") continue;
                std::uint32_t col = next_col, at_row = row_index;
                if (auto r = c.attribute("r")) {
                    if (!parse_reference(r.value(), col, at_row)) return fail(bad_cell_text(r.value()));
                }
                next_col = col + 1;
                auto value = cell_value(c);
                if (!value) return value.failure();
                if (value->kind == CellKind::empty) continue;
                if (!cells.add(at_row, col, std::move(value).value())) return std::move(cells).finish();
            }
        }
        return std::move(cells).finish();
    }

  private:
    static std::string bad_row_text(const char* r) { return std::string("bad row number \"") + r + "\""; }
    static std::string bad_cell_text(const char* r) { return std::string("bad cell reference \"") + r + "\""; }

    Outcome<void> load_shared_strings(const std::string& part) {
        auto xml = package_.read_xml(part);
        if (!xml) return xml.failure();
        for (auto si : child_named((*xml)->doc, "sst").children())
            if (local_name(si) == "si") add_shared_string(string_item_text(si));
        return {};
    }

    Outcome<void> load_styles(const std::string& part) {
        auto xml = package_.read_xml(part);
        if (!xml) return xml.failure();
        auto root = child_named((*xml)->doc, "styleSheet");
        for (auto f : child_named(root, "numFmts").children())
            if (local_name(f) == "numFmt")
                add_number_format(f.attribute("numFmtId").as_uint(), f.attribute("formatCode").value());
        for (auto xf : child_named(root, "cellXfs").children())
            if (local_name(xf) == "xf") add_cell_format(xf.attribute("numFmtId").as_uint());
        return {};
    }

    // The typed value of one <c>; empty when it holds none.
    Outcome<Cell> cell_value(const pugi::xml_node& c) const {
        std::string_view type = c.attribute("t").value();
        if (type == "inlineStr") {
            auto is = child_named(c, "is");
            if (!is) return Cell{};
            return Cell::of_text(string_item_text(is));
        }
        auto v = child_named(c, "v");
        if (!v) return Cell{};
        const char* text = v.child_value();
        if (type.empty() || type == "n") {
            double value = 0;
            if (!parse_real(text, value)) return Cell::of(CellKind::error);
            return shows_date(c.attribute("s").as_uint()) ? Cell::of(CellKind::date_time) : Cell::of_real(value);
        }
        if (type == "s") {
            std::uint32_t index = 0;
            if (!parse_index(text, index)) return fail(std::string("shared string ") + text + " does not exist");
            return shared_string(index);
        }
        if (type == "str") return Cell::of_text(unescape_ooxml(text));
        if (type == "b") return Cell::of(CellKind::boolean);
        if (type == "d") return Cell::of(CellKind::date_time);
        return Cell::of(CellKind::error);
    }
};

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_xlsx_workbook(const std::string& path) {
    return open_office_workbook<XlsxWorkbook>(path);
}

}  // namespace tallyrook
