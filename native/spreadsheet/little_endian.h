#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tallyrook {

// Little-endian integers at a byte offset that the caller has checked lies within `bytes`.
inline std::uint16_t le16_at(std::string_view bytes, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

inline std::uint32_t le32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

}  // namespace tallyrook
