// Bytes from the system's cryptographic random source.
//
// Thread rules: any thread.
#pragma once

#include <cstddef>

namespace zav::platform {

// Fills all `size` bytes; false when the system cannot.
bool FillRandom(unsigned char* out, std::size_t size);

}  // namespace zav::platform
