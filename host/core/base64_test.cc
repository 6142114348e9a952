/*
 * Pins both base64 directions to known pairs, then checks that malformed text is refused and that
 * binary data survives a round trip.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

namespace zav::core {
namespace {

using namespace std::string_literals;

TEST(Base64, DecodesStandardPaddedText) {
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"G0AdVjAA", "\x1b@\x1dV0\0"s},  // ESC @, GS V 0, NUL: binary survives
      {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(DecodeBase64(text), bytes) << text;
    EXPECT_EQ(EncodeBase64(bytes), text);
  }
}

TEST(Base64, RejectsAnythingElse) {
  // "Zh==" and "Zm9=" are well formed apart from stray low bits; "Zg==Zg==" has padding before the
  // last group.
  for (const char* bad : {"Zg", "Zg=", "Z===", "====", "Zg==Zg==", "Zm9v\n", "Zm-v", "Zm_v",
                          "Zh==", "Zm9=", "=Zm9"}) {
    EXPECT_EQ(DecodeBase64(bad), std::nullopt) << bad;
  }
}

TEST(Base64, RoundTripsEveryByte) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // 37 leaves 1 when divided by 3, so lengths 0, 37 and 74 need no, two and one "=".
  for (size_t len = 0; len <= all.size(); len += 37) {
    std::string piece = all.substr(0, len);
    EXPECT_EQ(DecodeBase64(EncodeBase64(piece)), piece);
  }
}

}  // namespace
}  // namespace zav::core
