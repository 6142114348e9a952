#include "core/arg_decode.h"

#include <gtest/gtest.h>

#include "core/utf8.h"

namespace zav::core {
namespace {

struct DecodeCase {
  const char* query;
  char key;
  std::string want;
};

TEST(DecodeArg, FollowsTheOneRuleForEveryKey) {
  const DecodeCase cases[] = {
      {"n=a+b", 'n', "a+b"},  // "+" is not a space
      {"n=a%20b", 'n', "a b"},
      {"n=50%", 'n', "50%"},    // lone "%" stays
      {"n=%zz1", 'n', "%zz1"},  // not hex: stays literal
      {"n=%4", 'n', "%4"},      // one digit short
      {"n=%41%42", 'n', "AB"},
      {"n=%e2%82%ac", 'n', "\xE2\x82\xAC"},  // lower-case hex, a euro sign
      {"n=%ff", 'n', "\xEF\xBF\xBD"},        // invalid UTF-8 byte -> U+FFFD
      {"n=%C3", 'n', "\xEF\xBF\xBD"},        // truncated sequence
      {"n=a=b", 'n', "a=b"},                 // split at the first "=" only
      {"n=first&n=second", 'n', "first"},    // first match wins
      {"nn=x&n=y", 'n', "y"},                // key must be exactly one letter
      {"m=raw&n=P1", 'm', "raw"},
      {"m=raw", 'n', ""},  // missing key
      {"n", 'n', ""},      // key without "="
      {"", 'n', ""},
      {"&&n=%26&", 'n', "&"},
      {"u=https%3A%2F%2Fx.test%2F%3Fa%3D1", 'u', "https://x.test/?a=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeArg(c.query, c.key), c.want) << c.query;
  }
}

TEST(DecodeNameArg, IsDecodeArgButRefusesWhatIsNotUtf8) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"n=a%20b.json", "a b.json"},
      {"n=%C3%A9", "\xC3\xA9"},
      {"n=%EF%BF%BD", "\xEF\xBF\xBD"},  // U+FFFD sent as such is a name
      {"n=50%", "50%"},
      {"m=x", ""},  // missing: empty, refused later as a name
      {"n=%ff", std::nullopt},
      {"n=%fe", std::nullopt},
      {"n=ok%C3", std::nullopt},
      {"n=%ED%A0%80", std::nullopt},  // surrogate
      {"n=\xff", std::nullopt},       // raw byte, not percent-encoded
  };
  for (const auto& [query, want] : cases) EXPECT_EQ(DecodeNameArg(query, 'n'), want) << query;
}

TEST(RouteName, DropsEveryLeadingSlash) {
  EXPECT_EQ(RouteName("/printCfg"), "printCfg");
  EXPECT_EQ(RouteName("//printCfg"), "printCfg");
  EXPECT_EQ(RouteName(""), "");
  EXPECT_EQ(RouteName("///"), "");
  EXPECT_EQ(RouteName("/a/b"), "a/b");
}

TEST(TrimAsciiSpace, DropsAsciiWhiteSpaceAtBothEndsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t\r\n\f\v", ""},
      {"\r\n QUJD\n", "QUJD"},
      {" a b ", "a b"},                            // inner space stays
      {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // no-break space is not ASCII
      {std::string_view("\0x", 2), std::string_view("\0x", 2)},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(TrimAsciiSpace(in), want) << in;
}

TEST(Utf8, ReplacesEachMaximalInvalidPrefix) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\x80z", "a\xEF\xBF\xBDz"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // one replacement for the prefix
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xF4\x90", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // above U+10FFFF
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(ToValidUtf8(in), want);
    EXPECT_EQ(IsValidUtf8(in), in == want);
  }
}

}  // namespace
}  // namespace zav::core
