#pragma once

#include <string>

namespace tallyrook {

// A random version-4 UUID from the operating system's random source, as 36 lower-case
// hexadecimal characters with hyphens. Every record the program creates gets one as its id.
std::string new_uuid();

}  // namespace tallyrook
