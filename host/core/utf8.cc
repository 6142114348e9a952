/*
 * Checks and repairs UTF-8 in one forward pass. Both public functions step through the text with
 * the same classifier, which returns a positive length for a valid sequence and a negated length
 * for a broken one. The checker stops at the first negative result, while the repairer writes one
 * replacement and goes on. The result is never zero, so both loops advance.
 */
#include "core/utf8.h"

namespace zav::core {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid sequence starting at `s[i]`, or the length of the
// maximal invalid prefix negated (at least -1).
int SequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  int need;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    // E2 82 at the end of the text gives -2, so one replacement covers both bytes.
    if (i + k >= s.size()) return -k;
    unsigned char b = byte(i + k);
    if (b < lo || b > hi) return -k;
    // The narrowed range holds only for the second byte.
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    int n = SequenceLength(bytes, i);
    if (n < 0) return false;
    i += n;
  }
  return true;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    int n = SequenceLength(bytes, i);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += kReplacement;
      i += -n;
    }
  }
  return out;
}

}  // namespace zav::core
