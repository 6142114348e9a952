// The one rule for a file name that arrives from the page: it must stay a
// plain name inside its folder. A rejected name is never cleaned up; the
// route fails instead.
#pragma once

#include <string_view>

namespace zav::core {

// True when `name` is not empty and holds none of "/", "\", ":" and no "..".
bool IsSafeName(std::string_view name);

// True when `name` is `prefix` + four digits "-" two digits "-" two digits
// + ".json": the dated backup files, the only names their routes take.
bool IsDatedJsonName(std::string_view name, std::string_view prefix);

}  // namespace zav::core
