// Fuzzes the base64 decoder: any text either fails or is the one canonical
// encoding of what it decodes to, and any bytes survive a round trip.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zav::core;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (auto bytes = DecodeBase64(in)) {
    if (EncodeBase64(*bytes) != in) __builtin_trap();
  }
  auto back = DecodeBase64(EncodeBase64(in));
  if (!back || *back != in) __builtin_trap();
  return 0;
}
