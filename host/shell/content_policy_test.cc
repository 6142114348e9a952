/*
 * Checks the text of ContentPolicy() by substring, then the served assets that the policy relies
 * on. The semicolon that ends a searched source list is deliberate: one more source in script-src
 * or connect-src would move it and fail the test.
 */
#include "shell/content_policy.h"

#include <gtest/gtest.h>

#include "shell/asset_response.h"

namespace zav::shell {
namespace {

TEST(ContentPolicy, ScriptsByHashConnectionsToTheBridgeAndConfiguredHosts) {
  std::string p = ContentPolicy("'sha256-AAA=' 'sha256-BBB='", "zavbridge://localhost",
                                {"https://cloud.example.com"});
  EXPECT_NE(p.find("script-src 'self' 'sha256-AAA=' 'sha256-BBB=';"), std::string::npos) << p;
  EXPECT_EQ(p.find("unsafe-hashes"), std::string::npos) << p;
  EXPECT_NE(p.find("connect-src 'self' zavbridge://localhost https://cloud.example.com;"),
            std::string::npos)
      << p;
  // 'unsafe-inline' is looked for only behind script-src, because style-src contains it in every
  // policy and a bare search would always find it.
  EXPECT_EQ(p.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
  EXPECT_EQ(p.find("unsafe-eval"), std::string::npos);
  EXPECT_NE(p.find("object-src 'none'"), std::string::npos);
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
