// Standard base64 (RFC 4648 alphabet with "+" and "/", padded), as the page
// sends raw printer data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zav::core {

// Strict: the length is a multiple of four, "=" only as the final padding,
// no white space, no stray bits in the last group. nullopt otherwise.
std::optional<std::string> DecodeBase64(std::string_view text);

std::string EncodeBase64(std::string_view bytes);

}  // namespace zav::core
