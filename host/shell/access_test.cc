#include "shell/access.h"

#include <gtest/gtest.h>

#include "shell/asset_response.h"

namespace zav::shell {
namespace {

TEST(Access, Origins) {
  EXPECT_TRUE(OriginAllowed(nullptr, "zav://localhost"));
  EXPECT_TRUE(OriginAllowed("zav://localhost", "zav://localhost"));
  EXPECT_FALSE(OriginAllowed("https://evil.example", "zav://localhost"));
  EXPECT_FALSE(OriginAllowed("null", "zav://localhost"));
  EXPECT_FALSE(OriginAllowed("zav://localhost.evil", "zav://localhost"));
  EXPECT_TRUE(
      OriginAllowed("http://localhost:8080", "http://127.0.0.1:8080", "http://localhost:8080"));
  EXPECT_FALSE(OriginAllowed("", "zav://localhost"));
}

// Browser mode's rules for the token-carrying script and for bridge calls.
TEST(Access, BrowserModeRequestSources) {
  constexpr std::string_view app = "http://127.0.0.1:8080";
  constexpr std::string_view alt = "http://localhost:8080";
  struct Case {
    const char* what;
    const char* method;
    RequestSource source;
    bool script;  // may have the bridge script
    bool call;    // may call the bridge
  };
  const Case cases[] = {
      {"own page's script tag",
       "GET",
       {"same-origin", nullptr, "http://127.0.0.1:8080/"},
       true,
       false},
      {"own page's call",
       "POST",
       {"same-origin", "http://127.0.0.1:8080", "http://127.0.0.1:8080/index.html"},
       true,
       true},
      {"own page under localhost",
       "POST",
       {"same-origin", "http://localhost:8080", nullptr},
       true,
       true},
      {"older engine, Origin only",
       "POST",
       {nullptr, "http://127.0.0.1:8080", nullptr},
       true,
       true},
      {"local tool, no headers", "GET", {nullptr, nullptr, nullptr}, true, false},
      {"no Origin on a POST", "POST", {nullptr, nullptr, nullptr}, true, false},
      {"GET with the right Origin",
       "GET",
       {"same-origin", "http://127.0.0.1:8080", nullptr},
       true,
       false},
      {"other site's script tag",
       "GET",
       {"cross-site", nullptr, "http://evil.example/"},
       false,
       false},
      {"same-site other port",
       "POST",
       {"same-site", "http://127.0.0.1:9090", nullptr},
       false,
       false},
      {"typed into the address bar", "GET", {"none", nullptr, nullptr}, false, false},
      {"file opened from disk", "POST", {"cross-site", "null", nullptr}, false, false},
      {"image load from elsewhere",
       "GET",
       {"cross-site", nullptr, "http://127.0.0.1:9090/x.html"},
       false,
       false},
      {"plain form post from elsewhere",
       "POST",
       {"cross-site", "http://127.0.0.1:9090", nullptr},
       false,
       false},
      {"foreign Referer, no Sec-Fetch",
       "GET",
       {nullptr, nullptr, "http://127.0.0.1:9090/"},
       false,
       false},
      {"foreign Origin, no Sec-Fetch",
       "POST",
       {nullptr, "http://127.0.0.1:9090", nullptr},
       false,
       false},
      {"Referer with a longer host",
       "GET",
       {nullptr, nullptr, "http://127.0.0.1:8080.evil.example/"},
       false,
       false},
      {"Referer with user info",
       "GET",
       {nullptr, nullptr, "http://127.0.0.1:8080@evil.example/"},
       false,
       false},
      {"Referer that is no URL", "GET", {nullptr, nullptr, "127.0.0.1:8080"}, false, false},
      {"same-origin but forged Origin",
       "POST",
       {"same-origin", "http://evil.example", nullptr},
       false,
       false},
      {"PUT from the page", "PUT", {"same-origin", "http://127.0.0.1:8080", nullptr}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnPageRequest(c.source, app, alt), c.script) << c.what;
    EXPECT_EQ(BrowserBridgeCallAllowed(c.method, c.source, app, alt), c.call) << c.what;
  }
}

TEST(Access, HostHeader) {
  EXPECT_TRUE(HostAllowed("127.0.0.1:8123", 8123));
  EXPECT_TRUE(HostAllowed("localhost:8123", 8123));
  EXPECT_FALSE(HostAllowed(nullptr, 8123));
  EXPECT_FALSE(HostAllowed("127.0.0.1:8124", 8123));
  EXPECT_FALSE(HostAllowed("evil.example:8123", 8123));
  EXPECT_FALSE(HostAllowed("127.0.0.1", 8123));
}

TEST(Access, TokensAreFreshAndComparedWhole) {
  std::string a = NewLaunchToken();
  std::string b = NewLaunchToken();
  EXPECT_EQ(a.size(), 48U);
  EXPECT_NE(a, b);
  EXPECT_TRUE(TokenEquals(a, a));
  EXPECT_FALSE(TokenEquals(a, b));
  EXPECT_FALSE(TokenEquals(a, a.substr(0, 47)));
  EXPECT_FALSE(TokenEquals("", a));
}

TEST(Access, BridgePaths) {
  std::string_view token;
  std::string_view route;
  ASSERT_TRUE(SplitBridgePath("/zavbridge/abc/ping", &token, &route));
  EXPECT_EQ(token, "abc");
  EXPECT_EQ(route, "/ping");
  ASSERT_TRUE(SplitBridgePath("/zavbridge/abc//printCfg", &token, &route));
  EXPECT_EQ(route, "//printCfg");
  ASSERT_TRUE(SplitBridgePath("/zavbridge/abc", &token, &route));
  EXPECT_EQ(route, "/");
  EXPECT_FALSE(SplitBridgePath("/index.html", &token, &route));
  EXPECT_FALSE(SplitBridgePath("/zavbridgeX/abc/ping", &token, &route));
}

TEST(AssetResponse, BridgeScriptGetsTheModesBase) {
  AssetResponse r = ServeAsset("/zav-bridge.js", "/zavbridge/TOKEN/");
  ASSERT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("'/zavbridge/TOKEN/'"), std::string::npos);
  EXPECT_EQ(r.body.find(kBridgeBasePlaceholder), std::string::npos);
  EXPECT_EQ(ServeAsset("/nope.js", "").status, 404);
  EXPECT_EQ(ServeAsset("/", "").content_type, "text/html; charset=utf-8");
}

}  // namespace
}  // namespace zav::shell
