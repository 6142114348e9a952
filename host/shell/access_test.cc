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
  EXPECT_TRUE(OriginAllowed("http://localhost:8080", "http://127.0.0.1:8080", "http://localhost:8080"));
  EXPECT_FALSE(OriginAllowed("", "zav://localhost"));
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
  std::string a = NewLaunchToken(), b = NewLaunchToken();
  EXPECT_EQ(a.size(), 48u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(TokenEquals(a, a));
  EXPECT_FALSE(TokenEquals(a, b));
  EXPECT_FALSE(TokenEquals(a, a.substr(0, 47)));
  EXPECT_FALSE(TokenEquals("", a));
}

TEST(Access, BridgePaths) {
  std::string_view token, route;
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
