// UTF-8 checks for text that crosses the bridge: names from the disk, file
// contents and decoded arguments.
#pragma once

#include <string>
#include <string_view>

namespace zav::core {

bool IsValidUtf8(std::string_view bytes);

// `bytes` with every invalid sequence replaced by U+FFFD (one replacement
// per maximal invalid prefix, as WHATWG and most decoders do).
std::string ToValidUtf8(std::string_view bytes);

}  // namespace zav::core
