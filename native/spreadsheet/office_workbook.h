#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/number_formats.h"
#include "spreadsheet/string_table.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/zip_package.h"

namespace tallyrook {

// The relationships of one Open Packaging part that a reader asks for, each target resolved to
// a part name. Only those asked for are kept, so a rels part of millions of entries costs
// nothing.
class Relationships {
  public:
    // Reads the "_rels" part of `source` (the package itself when empty); a missing rels part
    // gives none. Of the relationships that are not external, keeps the first with each of
    // the `ids` and the first of each of the `kinds` (its type ends with "/" + the kind).
    static Outcome<Relationships> read(const ZipPackage& package, const std::string& source,
                                       const std::vector<std::string>& ids, std::vector<std::string_view> kinds);

    // The part of the relationship with that id, or empty text.
    std::string part_with_id(const std::string& id) const;
    // Whether the relationship with that id names a chart sheet.
    bool is_chart_sheet(const std::string& id) const;
    // The part of the first relationship of that kind, or empty text.
    std::string related_part(std::string_view kind) const;

  private:
    struct Target {
        std::string part;
        bool chart_sheet;
    };
    std::unordered_map<std::string, Target> by_id_;
    std::vector<std::pair<std::string_view, std::string>> by_kind_;
};

// The main part of an Office package (its officeDocument relationship).
Outcome<std::string> main_part(const ZipPackage& package);

// A sheet as the workbook part lists it: its name and the id of its relationship.
struct ListedSheet {
    std::string name;
    std::string rel_id;
};

// What the Office Open XML and Excel binary readers share: one package of parts tied by
// relationships, sheets known by name and part, a table of shared strings, and cell formats
// whose number formats tell dates from plain numbers.
class OfficeWorkbook : public Workbook {
  public:
    explicit OfficeWorkbook(ZipPackage package) : package_(std::move(package)) {}

    const std::vector<std::string>& sheet_names() const override { return names_; }

  protected:
    // The sheets the workbook part lists, each found through the workbook part's
    // relationships, with the parts of the shared strings and the styles.
    struct Listing {
        std::string strings;
        std::string styles;
    };
    Outcome<Listing> add_sheets(const std::string& workbook_part, std::vector<ListedSheet> sheets);
    // The sheet's part, or a failure when the workbook names none.
    Outcome<std::string> sheet_part(std::size_t index) const;
    // Whether the sheet is a chart sheet, whose part holds a chart and no cells.
    bool is_chart_sheet(std::size_t index) const { return charts_[index]; }

    StringTable& shared_strings() { return strings_; }
    using Workbook::sheet_cells;
    // The shared string, or a failure when the table has none of that index.
    Outcome<std::string_view> shared_string(std::uint64_t index) const;

    // The cell formats of the styles part, which tell dates from plain numbers once resolved.
    CellFormats& cell_formats() { return formats_; }
    bool shows_date(std::uint64_t cell_format) const { return formats_.shows_date(cell_format); }

    ZipPackage package_;

  private:
    std::vector<std::string> names_;
    std::vector<std::string> parts_;
    std::vector<bool> charts_;
    StringTable strings_;
    CellFormats formats_;
};

// The package of an Office workbook. A workbook saved with a password is no zip but a compound
// file that holds the package encrypted, and is refused as protected.
Outcome<ZipPackage> open_office_package(const WorkbookFile& file);

// Opens the package in `file` as a workbook of the reader `W`, whose load() reads the parts
// that every sheet needs.
template <class W>
Outcome<std::unique_ptr<Workbook>> open_office_workbook(const WorkbookFile& file) {
    auto package = open_office_package(file);
    if (!package) return package.failure();
    auto workbook = std::make_unique<W>(std::move(package).value());
    if (auto loaded = workbook->load(); !loaded) return loaded.failure();
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace tallyrook
