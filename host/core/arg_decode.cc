/*
 * Extracts bridge arguments in stages: RawArg finds the first matching piece, PercentDecode
 * restores its bytes, and the two public decoders differ only in how they treat invalid UTF-8.
 * Splitting comes before decoding, so "%26" ends up as "&" inside a value and never separates
 * pieces. RouteName and TrimAsciiSpace return views into the caller's text, which must outlive
 * them.
 */
#include "core/arg_decode.h"

#include "core/utf8.h"

namespace zav::core {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // Both digits must exist: in "%41" the test is 2 < 3 and passes, while "%4" fails it and is
    // copied literally.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = HexValue(in[i + 1]);
      int lo = HexValue(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

// The percent-decoded bytes of the first piece whose key is `key`.
std::string RawArg(std::string_view query, char key) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view piece = query.substr(0, amp);
    // Without the npos test, amp + 1 would wrap to 0 and the last piece would be read forever.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    if (name.size() == 1 && name[0] == key) {
      return PercentDecode(eq == std::string_view::npos ? std::string_view()
                                                        : piece.substr(eq + 1));
    }
  }
  return "";
}

}  // namespace

std::string_view RouteName(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

std::string_view TrimAsciiSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

std::string DecodeArg(std::string_view query, char key) { return ToValidUtf8(RawArg(query, key)); }

std::optional<std::string> DecodeNameArg(std::string_view query, char key) {
  std::string raw = RawArg(query, key);
  if (!IsValidUtf8(raw)) return std::nullopt;
  return raw;
}

}  // namespace zav::core
