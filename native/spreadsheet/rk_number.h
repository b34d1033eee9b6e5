#pragma once

#include <cstdint>
#include <cstring>

#include "spreadsheet/workbook.h"

namespace tallyrook {

// A number of the Excel binary formats (xls and xlsb) stored in 30 bits: an integer, or the
// high bits of a real, either of them possibly a hundredth of the stored value.
inline Cell rk_number(std::uint32_t rk) {
    bool hundredths = rk & 1;
    if (rk & 2) {
        auto whole = static_cast<std::int32_t>(rk) >> 2;
        if (!hundredths) return Cell::of_integer(whole);
        return Cell::of_real(whole / 100.0);
    }
    std::uint64_t bits = std::uint64_t{rk & 0xFFFFFFFCu} << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return Cell::of_real(hundredths ? value / 100 : value);
}

}  // namespace tallyrook
