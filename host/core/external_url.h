#pragma once

#include <algorithm>
#include <string_view>

namespace zav::core {

// The addresses that belong to the system browser or mail/phone handler:
// links the page follows and the URLs `openExternal` may start. Compared
// case-sensitively on purpose, as the page sends them.
inline bool IsExternalUrl(std::string_view url) {
  constexpr std::string_view kPrefixes[] = {"http://", "https://", "mailto:", "tel:"};
  return std::ranges::any_of(kPrefixes, [url](std::string_view p) { return url.starts_with(p); });
}

}  // namespace zav::core
