#include "spreadsheet/office_workbook.h"

#include <algorithm>

#include "spreadsheet/number_formats.h"

namespace tallyrook {

void OfficeWorkbook::add_sheet(std::string name, std::string part) {
    names_.push_back(std::move(name));
    parts_.push_back(std::move(part));
}

Outcome<std::string> OfficeWorkbook::sheet_part(std::size_t index) const {
    if (parts_[index].empty()) return fail("the workbook names no part for this sheet");
    return parts_[index];
}

Outcome<Cell> OfficeWorkbook::shared_string(std::uint32_t index) const {
    if (index >= strings_.size()) return fail("shared string " + std::to_string(index) + " does not exist");
    return Cell::of_text(strings_[index]);
}

void OfficeWorkbook::add_number_format(std::uint32_t id, std::string_view code) {
    if (is_date_format_code(code)) custom_dates_.push_back(id);
}

void OfficeWorkbook::add_cell_format(std::uint32_t number_format) {
    date_formats_.push_back(is_date_format_id(number_format) || std::find(custom_dates_.begin(), custom_dates_.end(),
                                                                          number_format) != custom_dates_.end());
}

}  // namespace tallyrook
