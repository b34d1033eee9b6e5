#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyrook {

// Whether a number shown through a cell's format is a date, a time or a duration: spreadsheet
// files store such values as plain numbers, and only the number format of the cell's format tells
// them apart.
//
// The cell formats of one workbook and the number formats that they show their numbers through,
// taken in whatever order the file lists them and resolved once all are in. A number format
// whose code the file itself gives shows dates as that code says, whatever the built-in meaning
// of its id: writers store codes of their own under ids of the built-in table too. Adding and
// resolving cost in proportion to the formats the file lists.
class CellFormats {
  public:
    // The file's own code for a number format; a later code for the same id replaces it.
    void add_number_format(std::uint32_t id, std::string_view code);
    // The next cell format, showing its numbers through that number format.
    void add_cell_format(std::uint32_t number_format);
    // Tells, once for each cell format added so far, whether it shows dates; one added later
    // shows none until the next resolve.
    void resolve();
    bool shows_date(std::uint64_t cell_format) const {
        return cell_format < dates_.size() && dates_[static_cast<std::size_t>(cell_format)];
    }

  private:
    std::vector<std::pair<std::uint32_t, bool>> given_;  // id, and whether its code shows dates
    std::vector<std::uint32_t> number_formats_;          // of each cell format not yet resolved
    std::vector<bool> dates_;                            // of each cell format resolved
};

}  // namespace tallyrook
