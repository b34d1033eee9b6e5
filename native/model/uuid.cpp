/*
 * Makes random ids: fill_random fills 16 bytes from getrandom, and new_uuid stamps the version and
 * variant bits on them and writes them as hexadecimal.
 */
#include "model/uuid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace tallyrook {

namespace {

void fill_random(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so the loop carries
    // on from done.
    while (done < size) {
        ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without the system's random source no id can be made safely; this ends the command abnormally.
            throw std::runtime_error("the operating system's random source failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string new_uuid() {
    std::array<std::uint8_t, 16> bytes;
    fill_random(bytes.data(), bytes.size());
    // For example, AB in byte 6 becomes 4B, and FF in byte 8 becomes BF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace tallyrook
