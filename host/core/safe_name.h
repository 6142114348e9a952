// The one rule for a file name that arrives from the page: it must stay a
// plain name inside its folder. A rejected name is never cleaned up; the
// route fails instead.
#pragma once

#include <string_view>

namespace zav::core {

// True when `name` is not empty and holds none of "/", "\", ":" and no "..".
bool IsSafeName(std::string_view name);

}  // namespace zav::core
