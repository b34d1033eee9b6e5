#pragma once

#include <cstdint>
#include <string>

namespace tallyrook {

// The downloadable program file of an update, kept between the check and the install.
struct Asset {
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
};

}  // namespace tallyrook
