/*
 * Checks which texts pass as origins and how stored origins come and go. The first test is a table
 * run through both checks, with and without loopback. The others go through a configuration store
 * in a scratch folder, one using the setter and one planting a list directly to see what the
 * reader filters out.
 */
#include "core/connect_origins.h"

#include <gtest/gtest.h>

#include "core/fs.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

TEST(ConnectOrigins, OnlyHttpsOriginsAndTestsLoopback) {
  struct Case {
    const char* origin;
    bool plain;     // as the product accepts it
    bool loopback;  // with the tests' loopback allowed
  } cases[] = {
      {"https://cloud.example.com", true, true},
      {"https://cloud.example.com:8443", true, true},
      {"http://cloud.example.com", false, false},
      {"https://", false, false},
      {"https://cloud.example.com/rest", false, false},
      {"https://a.example 'unsafe-inline'", false, false},
      {"https://a.example;script-src *", false, false},
      {"https://*.example.com", false, false},
      {"https://a.example:", false, false},
      {"https://a.example:99999x", false, false},
      {"*", false, false},
      {"http://127.0.0.1:8080", false, true},
      {"http://127.0.0.1:", false, false},
      {"http://127.0.0.1:80/x", false, false},
      {"http://127.0.0.1:80 *", false, false},
      {"http://127.0.0.10:80", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHttpsOrigin(c.origin), c.plain) << c.origin;
    // Without loopback the two checks must agree, so both are held to the same column.
    EXPECT_EQ(IsConnectOrigin(c.origin, false), c.plain) << c.origin;
    EXPECT_EQ(IsConnectOrigin(c.origin, true), c.loopback) << c.origin;
  }
}

TEST(ConnectOrigins, EachPurposeKeepsAndRemovesOnlyItsOwn) {
  testing::ScratchDir scratch;
  ConfigStore config(SystemFileSystem(), scratch / "config");
  EXPECT_TRUE(ConnectOrigins(config, false).empty());

  ASSERT_TRUE(SetConnectOrigin(config, "cloud", "https://cloud.example.com").ok());
  ASSERT_TRUE(SetConnectOrigin(config, "updates", "https://updates.example.com").ok());
  // The order follows the map, which nlohmann::json keeps sorted by key: "cloud" comes before
  // "updates" whichever was set first.
  EXPECT_EQ(ConnectOrigins(config, false),
            (std::vector<std::string>{"https://cloud.example.com", "https://updates.example.com"}));
  // A second purpose on the same host is one entry, kept while either needs it.
  ASSERT_TRUE(SetConnectOrigin(config, "updates", "https://cloud.example.com").ok());
  EXPECT_EQ(ConnectOrigins(config, false), std::vector<std::string>{"https://cloud.example.com"});
  // The origin stays listed because "updates" still names it. Removing that one too, below,
  // empties the list.
  ASSERT_TRUE(SetConnectOrigin(config, "cloud", "").ok());
  EXPECT_EQ(ConnectOrigins(config, false), std::vector<std::string>{"https://cloud.example.com"});
  ASSERT_TRUE(SetConnectOrigin(config, "updates", "").ok());
  EXPECT_TRUE(ConnectOrigins(config, false).empty());

  EXPECT_TRUE(IsConnectPurpose("cloud"));
  EXPECT_TRUE(IsConnectPurpose("updates"));
  // The name of a configuration key is not a purpose, though it is stored in the same file.
  EXPECT_FALSE(IsConnectPurpose("connectOrigins"));
  EXPECT_FALSE(IsConnectPurpose(""));
}

TEST(ConnectOrigins, TheListIsCheckedAgainAsItIsRead) {
  testing::ScratchDir scratch;
  ConfigStore config(SystemFileSystem(), scratch / "config");
  ASSERT_TRUE(config
                  .Update([](nlohmann::json& c) {
                    // Written around SetConnectOrigin, as a file edited by hand could be. The list
                    // mixes a plain http origin, a number, an entry with policy text attached and
                    // a loopback address.
                    c["connectOrigins"] = {"https://cloud.example.com", "http://plain.example", 7,
                                           "https://x.example; script-src *", "http://127.0.0.1:9"};
                  })
                  .ok());
  EXPECT_EQ(ConnectOrigins(config, false), std::vector<std::string>{"https://cloud.example.com"});
  // The stored list has not changed since the call above. The flag given when reading decides
  // whether the loopback entry counts.
  EXPECT_EQ(ConnectOrigins(config, true),
            (std::vector<std::string>{"https://cloud.example.com", "http://127.0.0.1:9"}));
}

}  // namespace
}  // namespace zav::core
