// Fuzzes the decoding of a bridge request. Input: path, NUL, query, NUL,
// body. Checks what the routes rely on: the route name is the path without
// its leading slashes, every argument is valid UTF-8, a safe name really is
// a plain name, and the raw-print body decodes only from canonical base64.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/arg_decode.h"
#include "core/base64.h"
#include "core/safe_name.h"
#include "core/utf8.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string_view TakeUntilNul(std::string_view* rest) {
  size_t at = rest->find('\0');
  std::string_view head = rest->substr(0, at);
  *rest = at == std::string_view::npos ? std::string_view() : rest->substr(at + 1);
  return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zav::core;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view path = TakeUntilNul(&rest);
  std::string_view query = TakeUntilNul(&rest);
  std::string_view body = rest;

  std::string_view route = RouteName(path);
  Check(route.empty() || route.front() != '/');
  Check(path.size() >= route.size() && path.substr(path.size() - route.size()) == route);

  for (char key : {'n', 'm', 'f', 'u'}) {
    std::string value = DecodeArg(query, key);
    Check(IsValidUtf8(value));
    // A file name is the same decoding, or nothing when it is not UTF-8.
    std::optional<std::string> name = DecodeNameArg(query, key);
    Check(!name || *name == value);
    Check(name || value.find("\xEF\xBF\xBD") != std::string::npos);
    // Each input byte yields at most one U+FFFD (3 bytes).
    Check(value.size() <= 3 * query.size());
    if (IsSafeName(value)) {
      Check(!value.empty());
      Check(value.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos);
      Check(value.find("..") == std::string::npos);
    }
  }

  std::string text = ToValidUtf8(body);
  std::string_view trimmed = TrimAsciiSpace(text);
  if (auto bytes = DecodeBase64(trimmed)) Check(EncodeBase64(*bytes) == trimmed);
  return 0;
}
