#include "shell/content_policy.h"

#include <gtest/gtest.h>

#include "core/test_support.h"
#include "shell/asset_response.h"

namespace zav::shell {
namespace {

TEST(ContentPolicy, OnlyHttpsOriginsMayBeAdded) {
  struct Case {
    const char* origin;
    bool ok;
  } cases[] = {
      {"https://cloud.example.com", true},
      {"https://cloud.example.com:8443", true},
      {"http://cloud.example.com", false},
      {"https://", false},
      {"https://cloud.example.com/rest", false},
      {"https://a.example 'unsafe-inline'", false},
      {"https://a.example;script-src *", false},
      {"https://*.example.com", false},
      {"https://a.example:", false},
      {"https://a.example:99999x", false},
      {"*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHttpsOrigin(c.origin), c.ok) << c.origin;
}

TEST(ContentPolicy, ScriptsByHashConnectionsToTheBridgeAndConfiguredHosts) {
  std::string p = ContentPolicy("'sha256-AAA=' 'sha256-BBB='", "zavbridge://localhost",
                                {"https://cloud.example.com"});
  EXPECT_NE(p.find("script-src 'self' 'sha256-AAA=' 'sha256-BBB=';"), std::string::npos) << p;
  EXPECT_EQ(p.find("unsafe-hashes"), std::string::npos) << p;
  EXPECT_NE(p.find("connect-src 'self' zavbridge://localhost https://cloud.example.com;"),
            std::string::npos)
      << p;
  EXPECT_EQ(p.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  EXPECT_EQ(p.find("unsafe-eval"), std::string::npos);
  EXPECT_NE(p.find("object-src 'none'"), std::string::npos);
}

TEST(ContentPolicy, ConfiguredOriginsAreReadFromOnePlaceAndChecked) {
  core::testing::ScratchDir scratch;
  core::ConfigStore config(core::PosixFileSystem(), scratch / "config");
  EXPECT_TRUE(OutsideConnectOrigins(config).empty());
  ASSERT_TRUE(config
                  .Update([](nlohmann::json& c) {
                    c["connectOrigins"] = {"https://cloud.example.com", "http://plain.example", 7,
                                           "https://x.example; script-src *"};
                  })
                  .ok());
  EXPECT_EQ(OutsideConnectOrigins(config), std::vector<std::string>{"https://cloud.example.com"});
}

TEST(ContentPolicy, TheBuildHashedTheDocumentAndItsListIsNotServed) {
  EXPECT_NE(DocumentScriptHashes().find("'sha256-"), std::string::npos);
  EXPECT_EQ(ServeAsset(kScriptHashesAsset, "").status, 404);
  AssetResponse index = ServeAsset("/", "");
  EXPECT_TRUE(index.is_document);
  EXPECT_FALSE(index.carries_token);
  EXPECT_TRUE(ServeAsset("/zav-bridge.js", "/zavbridge/T/").carries_token);
}

}  // namespace
}  // namespace zav::shell
