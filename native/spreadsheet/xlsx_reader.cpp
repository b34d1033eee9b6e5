// The Office Open XML reader (xlsx, xlsm, xlam): the workbook part lists the sheets, the shared
// strings and the styles are read once when the workbook opens, and each sheet's part is
// parsed as it is inflated when the sheet is read. Every part is streamed: what stays in
// memory is the sheet list, the shared strings and the cells that hold values.

#include <charconv>
#include <cstring>
#include <limits>

#include "spreadsheet/office_workbook.h"
#include "spreadsheet/unicode_text.h"
#include "spreadsheet/xml_stream.h"

namespace tallyrook {

namespace {

// Decodes, in place, the "_xHHHH_" escapes of characters that XML cannot carry; answers the
// decoded size, never larger than the text.
std::size_t unescape_ooxml(char* text, std::size_t size) {
    std::string_view view(text, size);
    if (view.find("_x") == std::string_view::npos) return size;
    std::size_t out = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '_' && i + 6 < size && text[i + 1] == 'x' && text[i + 6] == '_') {
            unsigned code = 0;
            // from_chars stops at the first character that is no hex digit, so only four digits
            // bring end to the closing underscore; "_x00G1_" stays as written.
            auto [end, ec] = std::from_chars(text + i + 2, text + i + 6, code, 16);
            if (ec == std::errc() && end == text + i + 6) {
                // A lone surrogate half has no UTF-8 form, so it becomes U+FFFD, the replacement
                // character.
                char32_t c = code >= 0xD800 && code <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(code);
                std::string bytes = encode_utf8(std::u32string_view(&c, 1));
                // Four hex digits reach at most U+FFFF, three bytes in UTF-8, while the escape
                // took seven, so the copy cannot overwrite text still to be read.
                std::memcpy(text + out, bytes.data(), bytes.size());
                out += bytes.size();
                // With the loop's own step this passes the closing underscore, which therefore
                // cannot open another escape: "_x005F_x0041_" gives "_" and then the plain
                // "x0041_", together the literal "_x0041_".
                i += 6;
                continue;
            }
        }
        text[out++] = text[i];
    }
    return out;
}

std::string unescaped(std::string text) {
    text.resize(unescape_ooxml(text.data(), text.size()));
    return text;
}

// "AB12" as zero-based column and row; the letters in either case, as writers differ.
bool parse_reference(const char* ref, std::uint32_t& col, std::uint32_t& row) {
    // col and row are written only on success. For "AB12", c goes 1, then 1 * 26 + 2 = 28, and r
    // reaches 12, which gives column 27 and row 11.
    std::uint64_t c = 0, r = 0;
    const char* p = ref;
    for (;; ++p) {
        char letter = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
        if (letter < 'A' || letter > 'Z') break;
        c = c * 26 + static_cast<std::uint64_t>(letter - 'A' + 1);
        // Checked at each letter, so a long run of letters ends here before c can overflow; the
        // row digits are bounded the same way.
        if (c > kMaxSheetColumns) return false;
    }
    // Needs at least one letter and a first digit from 1 to 9, so r - 1 below cannot wrap; "A0"
    // and "A01" are refused.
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

// Succeeds only when the whole text is one number: "12 kg" fails because end stops early, and a
// number too large for a double fails through ec.
bool parse_real(std::string_view text, double& value) {
    text = without_xml_space(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Accepts only digits between the white space: a sign, a fraction such as "3.0" or a value over 32
// bits gives false.
bool parse_index(std::string_view text, std::uint32_t& value) {
    std::string_view s = without_xml_space(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// A missing attribute counts as 0 and one too large is held at the 32-bit maximum, so the cast
// loses nothing.
std::uint32_t attribute_u32(const XmlAttributes& a, std::string_view name) {
    const char* value = a[name];
    return value == nullptr
               ? 0
               : static_cast<std::uint32_t>(parse_unsigned(value, std::numeric_limits<std::uint32_t>::max()));
}

// The text of a shared string or an inline string, read from within its element (at `depth`):
// its own <t>, or the first <t> of each run, with phonetic runs left out.
class StringItem {
  public:
    // Must be called at the start of each item, as starts_text() measures depths from here. For an
    // <si> at depth 2, its own <t> and its runs stand at 3, and a run's <t> at 4.
    void begin(int depth) {
        depth_ = depth;
        in_run_ = false;
    }
    // Whether the character data inside the element that starts here belongs to the text.
    bool starts_text(int depth, std::string_view local) {
        if (depth == depth_ + 1) {
            // Each direct child decides anew whether what lies below it is a run; a phonetic <rPh>
            // is not "r", so its <t> fails the test below.
            in_run_ = local == "r";
            run_text_seen_ = false;
            return local == "t";
        }
        if (depth == depth_ + 2 && in_run_ && local == "t" && !run_text_seen_) return run_text_seen_ = true;
        return false;
    }

  private:
    int depth_ = 0;
    bool in_run_ = false;
    bool run_text_seen_ = false;
};

// The sheets that the workbook part lists, in order.
class WorkbookHandler final : public XmlHandler {
  public:
    std::vector<ListedSheet> sheets;
    // Set by the root element; load() must check it, since a foreign root stops the parse without
    // making it fail.
    bool is_workbook = false;
    std::string failure;

    XmlStep start(int depth, std::string_view name, const XmlAttributes& a) override {
        std::string_view local = local_name(name);
        if (depth == 1) is_workbook = local == "workbook";
        if (!is_workbook) return depth == 1 ? XmlStep::stop : XmlStep::next;
        if (depth == 2 && local == "sheets" && !sheets_seen_) in_sheets_ = true;
        if (depth == 3 && in_sheets_ && local == "sheet") {
            if (sheets.size() == kMaxSheets) {
                failure = too_many_sheets_text();
                return XmlStep::stop;
            }
            const char* sheet_name = a["name"];
            // Looked up without its prefix, as the prefix of the relationship namespace is the
            // writer's choice; sheetId is a different local name and does not match.
            const char* id = a.local("id");
            sheets.push_back({sheet_name ? sheet_name : "", id ? id : ""});
        }
        return XmlStep::next;
    }
    XmlStep end(int depth, std::string_view) override {
        if (depth == 2 && in_sheets_) {
            in_sheets_ = false;
            sheets_seen_ = true;
        }
        return XmlStep::next;
    }
    XmlStep text(std::string_view) override { return XmlStep::next; }

  private:
    bool in_sheets_ = false;
    bool sheets_seen_ = false;
};

// The <si> items of the shared-string table, each as one text of the table.
class SharedStringsHandler final : public XmlHandler {
  public:
    explicit SharedStringsHandler(StringTable& table) : table_(table) {}

    XmlStep start(int depth, std::string_view name, const XmlAttributes&) override {
        std::string_view local = local_name(name);
        depth_ = depth;
        if (depth == 1) in_root_ = local == "sst";
        if (depth == 2 && in_root_ && local == "si") {
            in_item_ = true;
            item_.begin(depth);
        } else if (in_item_ && item_.starts_text(depth, local)) {
            text_depth_ = depth;
        }
        return XmlStep::next;
    }
    XmlStep end(int depth, std::string_view) override {
        depth_ = depth - 1;
        if (depth == text_depth_) text_depth_ = 0;
        if (depth == 2 && in_item_) {
            in_item_ = false;
            // Unescaped only when the item is whole, because an escape may arrive split over two
            // pieces of text. An <si> without text is closed too, which keeps the table's
            // positions in step with the indexes the cells use.
            table_.close(unescape_ooxml(table_.building(), table_.building_size()));
        }
        // This stop is no parse failure, so load() asks within_limit() again afterwards.
        return table_.within_limit() ? XmlStep::next : XmlStep::stop;
    }
    XmlStep text(std::string_view piece) override {
        if (text_depth_ != 0 && depth_ == text_depth_) table_.append(piece);
        return table_.within_limit() ? XmlStep::next : XmlStep::stop;
    }

  private:
    StringTable& table_;
    StringItem item_;
    int depth_ = 0;
    int text_depth_ = 0;
    bool in_root_ = false;
    bool in_item_ = false;
};

// load() comes first: it registers the sheets and fills the shared strings and formats that
// read_sheet() looks up while typing cells.
class XlsxWorkbook final : public OfficeWorkbook {
  public:
    using OfficeWorkbook::OfficeWorkbook;

    Outcome<void> load();
    Outcome<UsedRange> read_sheet(std::size_t index) override;

    // For the handlers of its parts.
    using OfficeWorkbook::cell_formats;
    using OfficeWorkbook::shared_string;
    using OfficeWorkbook::shows_date;
};

// The number formats and the cell formats of the styles part: those of its first list of each.
class StylesHandler final : public XmlHandler {
  public:
    explicit StylesHandler(XlsxWorkbook& book) : book_(book) {}

    XmlStep start(int depth, std::string_view name, const XmlAttributes& a) override {
        std::string_view local = local_name(name);
        if (depth == 1) in_root_ = local == "styleSheet";
        if (!in_root_) return XmlStep::next;
        if (depth == 2) {
            in_formats_ = local == "numFmts" && !formats_seen_;
            // The <xf> entries of cellStyleXfs must not be mixed in: a cell's style number is a
            // position in cellXfs alone.
            in_cell_formats_ = local == "cellXfs" && !cell_formats_seen_;
        } else if (depth == 3 && in_formats_ && local == "numFmt") {
            const char* code = a["formatCode"];
            book_.cell_formats().add_number_format(attribute_u32(a, "numFmtId"), code ? code : "");
        } else if (depth == 3 && in_cell_formats_ && local == "xf") {
            book_.cell_formats().add_cell_format(attribute_u32(a, "numFmtId"));
        }
        return XmlStep::next;
    }
    XmlStep end(int depth, std::string_view) override {
        if (depth == 2) {
            formats_seen_ = formats_seen_ || in_formats_;
            cell_formats_seen_ = cell_formats_seen_ || in_cell_formats_;
            in_formats_ = in_cell_formats_ = false;
        }
        return XmlStep::next;
    }
    XmlStep text(std::string_view) override { return XmlStep::next; }

  private:
    XlsxWorkbook& book_;
    bool in_root_ = false;
    bool in_formats_ = false;
    bool formats_seen_ = false;
    bool in_cell_formats_ = false;
    bool cell_formats_seen_ = false;
};

// The cells of one sheet part, typed as they are read.
class SheetHandler final : public XmlHandler {
  public:
    // Follows the fixed path of root, sheetData, row, c and v at depths 1 to 5, each level
    // accepted only under the flag set by the one above. The book is only referenced, so it must
    // outlive the handler.
    SheetHandler(const XlsxWorkbook& book, SheetCells cells) : cells(std::move(cells)), book_(book) {}

    SheetCells cells;
    std::string failure;  // why the sheet cannot be read, when it is no cell's limit

    XmlStep start(int depth, std::string_view name, const XmlAttributes& a) override {
        std::string_view local = local_name(name);
        depth_ = depth;
        switch (depth) {
            case 1:
                // A macro sheet keeps its cells as a worksheet does.
                in_root_ = local == "worksheet" || local == "macrosheet";
                break;
            case 2:
                in_data_ = in_root_ && local == "sheetData" && !data_seen_;
                break;
            case 3:
                if (in_data_ && local == "row") return start_row(a);
                break;
            case 4:
                if (in_row_ && local == "c") return start_cell(a);
                break;
            case 5:
                if (!in_cell_) break;
                // The type decides which child holds the value: <is> for an inline string, <v> for
                // the others. has_value_ lets the first one win, so a repeated element cannot add
                // to the value.
                if (local == "is" && is_inline_ && !has_value_) {
                    has_value_ = in_item_ = true;
                    item_.begin(depth);
                } else if (local == "v" && !is_inline_ && !has_value_) {
                    has_value_ = true;
                    text_depth_ = depth;
                }
                break;
            default:
                // Only an inline string has text this deep: with <is> at 5, its own <t> is at 6
                // and a run's <t> at 7.
                if (in_item_ && item_.starts_text(depth, local)) text_depth_ = depth;
                break;
        }
        return XmlStep::next;
    }

    XmlStep end(int depth, std::string_view) override {
        depth_ = depth - 1;
        if (depth == text_depth_) text_depth_ = 0;
        switch (depth) {
            case 2:
                if (in_data_) data_seen_ = true;
                in_data_ = false;
                break;
            case 3:
                in_row_ = false;
                break;
            case 4:
                if (in_cell_) {
                    in_cell_ = false;
                    return end_cell();
                }
                break;
            case 5:
                in_item_ = false;
                break;
        }
        return XmlStep::next;
    }

    XmlStep text(std::string_view piece) override {
        // Formulas and white space between elements drop out here, since text_depth_ is set only
        // for the value's own element.
        if (text_depth_ == 0 || depth_ != text_depth_) return XmlStep::next;
        value_.append(piece);
        // The value may come in several pieces, so the room is tested as it grows and a huge one
        // stops the parse before it is whole.
        return cells.room_for_text(value_.size()) ? XmlStep::next : XmlStep::stop;
    }

  private:
    // Keeps the reason for read_sheet() to return, because a stop by itself counts as a successful
    // parse.
    XmlStep refuse(std::string why) {
        failure = std::move(why);
        return XmlStep::stop;
    }

    XmlStep start_row(const XmlAttributes& a) {
        // A row without a number follows the one before it. With r="5", row_ becomes 4 and
        // next_row_ 5, so an unnumbered row after it is sheet row 6.
        row_ = next_row_;
        if (const char* r = a["r"]) {
            if (!parse_index(r, row_) || row_ == 0) return refuse("bad row number \"" + excerpt(r) + "\"");
            --row_;
        }
        next_row_ = row_ + 1;
        next_col_ = 0;
        in_row_ = true;
        return XmlStep::next;
    }

    XmlStep start_cell(const XmlAttributes& a) {
        cell_row_ = row_;
        cell_col_ = next_col_;
        if (const char* r = a["r"]) {
            if (!parse_reference(r, cell_col_, cell_row_)) return refuse("bad cell reference \"" + excerpt(r) + "\"");
        }
        // After "C5" cell_col_ is 2 and next_col_ 3, so a following cell without a reference lands
        // in column D.
        next_col_ = cell_col_ + 1;
        const char* type = a["t"];
        type_ = type ? type : "";
        const char* style = a["s"];
        // A cell without a style uses format 0, and an overlong number is held at the 32-bit
        // maximum rather than wrapped to some other format.
        style_ = style ? parse_unsigned(style, std::numeric_limits<std::uint32_t>::max()) : 0;
        is_inline_ = type_ == "inlineStr";
        in_cell_ = true;
        has_value_ = false;
        // end_cell() may have moved value_ away, and clear() gives it a known state again.
        value_.clear();
        return XmlStep::next;
    }

    // The typed value of the cell that ends here, added when it holds one. An empty value, as
    // some exports write for a cell without one, is an empty cell.
    XmlStep end_cell() {
        if (!has_value_) return XmlStep::next;
        // Text cells are exempt: an inline or "str" value that is empty or blank is still added as
        // text.
        if (!is_inline_ && type_ != "str" && without_xml_space(value_).empty()) return XmlStep::next;
        auto add = [&](Cell cell) {
            return cells.add(cell_row_, cell_col_, std::move(cell)) ? XmlStep::next : XmlStep::stop;
        };
        // These carry their text in the cell itself, so the escapes are decoded here; shared
        // strings were decoded when the table was read.
        if (is_inline_ || type_ == "str") return add(Cell::of_text(unescaped(std::move(value_))));
        if (type_.empty() || type_ == "n") {
            double value = 0;
            // An unreadable number spoils only its own cell, whereas a bad shared string index
            // below refuses the whole sheet.
            if (!parse_real(value_, value)) return add(Cell::of(CellKind::error));
            // The cell's number format alone tells a date from a number; a date is added as a
            // kind, without its value.
            return add(book_.shows_date(style_) ? Cell::of(CellKind::date_time) : Cell::of_real(value));
        }
        if (type_ == "s") {
            std::uint32_t index = 0;
            if (!parse_index(value_, index)) return refuse("shared string " + excerpt(value_) + " does not exist");
            auto text = book_.shared_string(index);
            if (!text) return refuse(text.error());
            // Checked before the copy: one long string may stand in many cells.
            if (!cells.room_for_text(text->size())) return XmlStep::stop;
            return add(Cell::of_text(std::string(*text)));
        }
        if (type_ == "b") return add(Cell::of(CellKind::boolean));
        if (type_ == "d") return add(Cell::of(CellKind::date_time));
        return add(Cell::of(CellKind::error));
    }

    const XlsxWorkbook& book_;
    StringItem item_;
    int depth_ = 0;
    int text_depth_ = 0;  // the element whose character data is the cell's value, or 0
    bool in_root_ = false;
    bool in_data_ = false;
    bool data_seen_ = false;
    bool in_row_ = false;
    bool in_cell_ = false;
    bool in_item_ = false;
    std::uint32_t next_row_ = 0;
    std::uint32_t row_ = 0;
    std::uint32_t next_col_ = 0;
    std::uint32_t cell_row_ = 0;
    std::uint32_t cell_col_ = 0;
    std::string type_;
    std::uint64_t style_ = 0;
    bool is_inline_ = false;
    bool has_value_ = false;
    std::string value_;
};

// The order matters: the workbook part gives the sheets, and add_sheets() answers with the names
// of the strings and styles parts.
Outcome<void> XlsxWorkbook::load() {
    auto main = main_part(package_);
    if (!main) return main.failure();
    WorkbookHandler listing;
    if (auto parsed = parse_part(package_, *main, listing); !parsed) return parsed.failure();
    if (!listing.failure.empty()) return fail(listing.failure);
    if (!listing.is_workbook) return fail(*main + " is not a workbook");
    auto parts = add_sheets(*main, std::move(listing.sheets));
    if (!parts) return parts.failure();

    // Both this part and the styles are optional, and a workbook without them still opens.
    if (!parts->strings.empty() && package_.has(parts->strings)) {
        SharedStringsHandler strings(shared_strings());
        if (auto parsed = parse_part(package_, parts->strings, strings); !parsed) return parsed.failure();
        if (!shared_strings().within_limit()) return fail(shared_texts_cap_text(kMaxSharedTextBytes >> 20));
        shared_strings().shrink();
    }
    if (!parts->styles.empty() && package_.has(parts->styles)) {
        StylesHandler styles(*this);
        if (auto parsed = parse_part(package_, parts->styles, styles); !parsed) return parsed.failure();
        cell_formats().resolve();
    }
    return {};
}

Outcome<UsedRange> XlsxWorkbook::read_sheet(std::size_t index) {
    if (is_chart_sheet(index)) return UsedRange{};
    auto part = sheet_part(index);
    if (!part) return part.failure();
    SheetHandler sheet(*this, sheet_cells());
    if (auto parsed = parse_part(package_, *part, sheet); !parsed) return parsed.failure();
    // When a cell limit stopped the parse, failure is empty and finish() gives the outcome.
    if (!sheet.failure.empty()) return fail(sheet.failure);
    return std::move(sheet.cells).finish();
}

}  // namespace

Outcome<std::unique_ptr<Workbook>> open_xlsx_workbook(const WorkbookFile& file) {
    return open_office_workbook<XlsxWorkbook>(file);
}

}  // namespace tallyrook
