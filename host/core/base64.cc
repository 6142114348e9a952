/*
 * Converts between bytes and padded base64 by packing four characters, or three bytes, into a
 * 24-bit group. Decoding uses a reverse table built at compile time, in which -1 marks every byte
 * outside the alphabet.
 */
#include "core/base64.h"

#include <array>

namespace zav::core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> MakeReverse() {
  std::array<int, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
constexpr auto kReverse = MakeReverse();

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t pad = 0;
  // The length is a non-zero multiple of four here, so the second last character exists.
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    size_t sextets = last ? 4 - pad : 4;
    unsigned int group = 0;
    for (size_t k = 0; k < 4; ++k) {
      int v = 0;
      // Padding counts as zero bits, which keeps the shifts the same for a short group; an "="
      // anywhere else finds -1 in the table and is refused.
      if (k < sextets) {
        v = kReverse[static_cast<unsigned char>(text[i + k])];
        if (v < 0) return std::nullopt;
      }
      group = group << 6 | static_cast<unsigned int>(v);
    }
    // "Zh==" packs to 0x661000: one byte, 0x66, is kept, and the remaining 0x1000 is not zero, so
    // the text is refused.
    size_t bytes = sextets - 1;  // 4 -> 3, 3 -> 2, 2 -> 1
    // Bits below the last whole byte must be zero, or the text is not canonical.
    if (bytes < 3 && (group & ((1U << (8 * (3 - bytes))) - 1)) != 0) return std::nullopt;
    for (size_t b = 0; b < bytes; ++b) out += static_cast<char>(group >> (16 - 8 * b) & 0xFF);
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned int group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
    // n bytes fill n + 1 characters: "f" gives the group 0x660000, hence "Zg" and then "==".
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[group >> (18 - 6 * k) & 0x3F] : '=';
  }
  return out;
}

}  // namespace zav::core
