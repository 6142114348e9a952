#include "core/config_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FaultFs;
using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;

TEST(ConfigStore, ReadsAnythingButAnObjectAsEmpty) {
  ScratchDir dir;
  ConfigStore store(PosixFileSystem(), dir / "cfg");
  EXPECT_EQ(store.Read(), nlohmann::json::object());  // no file
  for (const char* text : {"", "{", "null", "[]", "42", "\"s\"", "{\"a\":1}garbage"}) {
    Spit(dir / "cfg/zav-config.json", text);
    EXPECT_EQ(store.Read(), nlohmann::json::object()) << text;
  }
  Spit(dir / "cfg/zav-config.json", R"({"printer":7,"pmode":"raw"})");
  EXPECT_EQ(store.GetText("printer"), "");  // not text
  EXPECT_EQ(store.GetText("pmode"), "raw");
}

TEST(ConfigStore, WritesCompactJsonAndCreatesItsFolder) {
  ScratchDir dir;
  ConfigStore store(PosixFileSystem(), dir / "a/b");
  ASSERT_TRUE(store.Update([](nlohmann::json& c) { c["printer"] = "Till \"1\""; }));
  EXPECT_EQ(Slurp(dir / "a/b/zav-config.json"), R"({"printer":"Till \"1\""})");
  EXPECT_FALSE(std::filesystem::exists(dir / "a/b/zav-config.json.tmp"));
}

TEST(ConfigStore, AFailedWriteLeavesTheOldFileIntact) {
  ScratchDir dir;
  const std::string old = R"({"folder":"/old","printer":"P"})";
  for (const char* step : {"create", "append", "sync", "rename"}) {
    FaultFs fs;
    std::string s = step;
    auto yes = [](const std::string&) { return true; };
    if (s == "create") fs.fail_create = yes;
    if (s == "append") fs.fail_append = yes;
    if (s == "sync") fs.fail_sync = yes;
    if (s == "rename") fs.fail_rename = [](const std::string&, const std::string&) { return true; };
    Spit(dir / "cfg/zav-config.json", old);
    ConfigStore store(fs, dir / "cfg");
    EXPECT_FALSE(store.Update([](nlohmann::json& c) { c["folder"] = "/new"; })) << step;
    EXPECT_EQ(Slurp(dir / "cfg/zav-config.json"), old) << step;
    EXPECT_FALSE(std::filesystem::exists(dir / "cfg/zav-config.json.tmp")) << step;
  }
}

TEST(ConfigStore, ConcurrentWritersKeepEveryKey) {
  ScratchDir dir;
  ConfigStore store(PosixFileSystem(), dir / "cfg");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(store.Update([&](nlohmann::json& c) {
          c["k" + std::to_string(t)] = i;
        }));
      }
    });
  }
  for (auto& th : threads) th.join();
  nlohmann::json got = nlohmann::json::parse(*Slurp(dir / "cfg/zav-config.json"));
  ASSERT_EQ(got.size(), 8u);
  for (int t = 0; t < 8; ++t) EXPECT_EQ(got["k" + std::to_string(t)], 24);
}

}  // namespace
}  // namespace zav::core
