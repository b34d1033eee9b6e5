#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/workbook.h"
#include "spreadsheet/zip_package.h"

namespace tallyrook {

// What the Office Open XML and Excel binary readers share: one package of parts tied by
// relationships, sheets known by name and part, a table of shared strings, and cell formats
// whose number formats tell dates from plain numbers.
class OfficeWorkbook : public Workbook {
  public:
    explicit OfficeWorkbook(ZipPackage package) : package_(std::move(package)) {}

    const std::vector<std::string>& sheet_names() const override { return names_; }

  protected:
    void add_sheet(std::string name, std::string part);
    // The sheet's part, or a failure when the workbook names none.
    Outcome<std::string> sheet_part(std::size_t index) const;

    void add_shared_string(std::string text) { strings_.push_back(std::move(text)); }
    Outcome<Cell> shared_string(std::uint32_t index) const;

    // A number format of the workbook's own; the cell formats added after it that use its id
    // show dates when its code does.
    void add_number_format(std::uint32_t id, std::string_view code);
    void add_cell_format(std::uint32_t number_format);
    bool shows_date(std::uint32_t cell_format) const {
        return cell_format < date_formats_.size() && date_formats_[cell_format];
    }

    ZipPackage package_;

  private:
    std::vector<std::string> names_;
    std::vector<std::string> parts_;
    std::vector<std::string> strings_;
    std::vector<std::uint32_t> custom_dates_;
    std::vector<bool> date_formats_;
};

// Opens the package at `path` as a workbook of the reader `W`, whose load() reads the parts
// that every sheet needs.
template <class W>
Outcome<std::unique_ptr<Workbook>> open_office_workbook(const std::string& path) {
    auto package = ZipPackage::open(path);
    if (!package) return package.failure();
    auto workbook = std::make_unique<W>(std::move(package).value());
    if (auto loaded = workbook->load(); !loaded) return loaded.failure();
    return std::unique_ptr<Workbook>(std::move(workbook));
}

}  // namespace tallyrook
