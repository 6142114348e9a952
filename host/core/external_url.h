#pragma once

#include <string_view>

namespace zav::core {

// The addresses that belong to the system browser or mail/phone handler:
// links the page follows and the URLs `openExternal` may start. Compared
// case-sensitively on purpose, as the page sends them.
inline bool IsExternalUrl(std::string_view url) {
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace zav::core
