// Decoding a bridge request: the route name from its path, the
// single-letter arguments from its query string and the trimmed body.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zav::core {

// The route named by a request path: the path without its leading "/"s.
std::string_view RouteName(std::string_view path);

// The value of the first "key=value" piece of `query` (split at "&", then at
// the first "=") whose key is exactly `key`, percent-decoded and read as
// UTF-8 with invalid sequences replaced. "+" stays "+"; a "%" without two
// hex digits stays literal. A missing key gives the empty text.
std::string DecodeArg(std::string_view query, char key);

// The same value for an argument that names a file, but nullopt when its
// percent-decoding is not valid UTF-8: replacing the bytes would let
// different names ("%ff", "%fe") reach the same file.
std::optional<std::string> DecodeNameArg(std::string_view query, char key);

// `text` without the ASCII white space (space, \t, \r, \n, \f, \v) at
// either end.
std::string_view TrimAsciiSpace(std::string_view text);

}  // namespace zav::core
