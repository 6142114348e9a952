// Arguments of a bridge request: single-letter keys in the query string.
#pragma once

#include <string>
#include <string_view>

namespace zav::core {

// The value of the first "key=value" piece of `query` (split at "&", then at
// the first "=") whose key is exactly `key`, percent-decoded and read as
// UTF-8 with invalid sequences replaced. "+" stays "+"; a "%" without two
// hex digits stays literal. A missing key gives the empty text.
std::string DecodeArg(std::string_view query, char key);

}  // namespace zav::core
