/*
 * Checks the configuration store against real files in scratch folders: how odd content reads,
 * what a write leaves on disk, and that failed or simultaneous updates lose nothing. The reading
 * tests plant their content directly, so they do not depend on the store's own writing. Write
 * failures come from a file system double that breaks one named step at a time.
 */
#include "core/config_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FaultFs;
using testing::kWriteSteps;
using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;

TEST(ConfigStore, ReadsAnythingButAnObjectAsEmpty) {
  ScratchDir dir;
  ConfigStore store(SystemFileSystem(), dir / "cfg");
  EXPECT_EQ(store.Read(), nlohmann::json::object());  // no file
  // The last text starts with a complete object, but the garbage after it makes the whole file
  // invalid, so "a" is not picked up.
  for (const char* text : {"", "{", "null", "[]", "42", "\"s\"", "{\"a\":1}garbage"}) {
    Spit(dir / "cfg/zav-config.json", text);
    EXPECT_EQ(store.Read(), nlohmann::json::object()) << text;
  }
  Spit(dir / "cfg/zav-config.json", R"({"printer":7,"pmode":"raw"})");
  EXPECT_EQ(store.GetText("printer"), "");  // not text
  EXPECT_EQ(store.GetText("pmode"), "raw");
}

TEST(ConfigStore, PrinterChoiceIsDriverModeUnlessAModeIsStored) {
  ScratchDir dir;
  ConfigStore store(SystemFileSystem(), dir / "cfg");
  // A mode that is not text, such as 7, counts as missing and gives "driver". "RAW" is handed back
  // as stored yet is not raw, since the comparison is case-sensitive. A bad name does not affect a
  // good mode, nor the other way round.
  const struct {
    const char* stored;
    const char* name;
    const char* mode;
    bool raw;
  } cases[] = {
      {"{}", "", "driver", false},
      {R"({"printer":"P"})", "P", "driver", false},
      {R"({"printer":"P","pmode":""})", "P", "driver", false},
      {R"({"printer":"P","pmode":7})", "P", "driver", false},
      {R"({"printer":7,"pmode":"raw"})", "", "raw", true},
      {R"({"printer":"P","pmode":"RAW"})", "P", "RAW", false},
  };
  for (const auto& c : cases) {
    Spit(dir / "cfg/zav-config.json", c.stored);
    PrinterChoice choice = store.GetPrinterChoice();
    EXPECT_EQ(choice.name, c.name) << c.stored;
    EXPECT_EQ(choice.mode, c.mode) << c.stored;
    EXPECT_EQ(choice.raw(), c.raw) << c.stored;
  }
}

TEST(ConfigStore, WritesCompactJsonAndCreatesItsFolder) {
  ScratchDir dir;
  // Neither "a" nor "b" exists yet, so the write has to create both levels.
  ConfigStore store(SystemFileSystem(), dir / "a/b");
  ASSERT_TRUE(store.Update([](nlohmann::json& c) { c["printer"] = "Till \"1\""; }).ok());
  EXPECT_EQ(Slurp(dir / "a/b/zav-config.json"), R"({"printer":"Till \"1\""})");
  EXPECT_FALSE(std::filesystem::exists(dir / "a/b/zav-config.json.tmp"));
}

TEST(ConfigStore, AFailedWriteLeavesTheOldFileIntact) {
  ScratchDir dir;
  const std::string old = R"({"folder":"/old","printer":"P"})";
  for (const char* step : kWriteSteps) {
    // A new double for each step means that exactly one kind of step fails per round.
    FaultFs fs;
    fs.FailStep(step, "");  // every path
    // Written past the double, so the planned failure does not hit the preparation.
    Spit(dir / "cfg/zav-config.json", old);
    ConfigStore store(fs, dir / "cfg");
    EXPECT_FALSE(store.Update([](nlohmann::json& c) { c["folder"] = "/new"; }).ok()) << step;
    EXPECT_EQ(Slurp(dir / "cfg/zav-config.json"), old) << step;
    // The half-made temporary file must be gone as well, whichever step failed.
    EXPECT_FALSE(std::filesystem::exists(dir / "cfg/zav-config.json.tmp")) << step;
  }
}

TEST(ConfigStore, ConcurrentWritersKeepEveryKey) {
  ScratchDir dir;
  ConfigStore store(SystemFileSystem(), dir / "cfg");
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop changes it while the threads run. Each thread
    // writes its own key, so any key can be lost only by another thread writing back an object it
    // read earlier.
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(store.Update([&](nlohmann::json& c) { c["k" + std::to_string(t)] = i; }).ok());
      }
    });
  }
  for (auto& th : threads) th.join();
  nlohmann::json got = nlohmann::json::parse(*Slurp(dir / "cfg/zav-config.json"));
  ASSERT_EQ(got.size(), 8U);
  // Each thread counts from 0 to 24. A smaller number here would mean that a later update was
  // overwritten by an older copy.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(got["k" + std::to_string(t)], 24);
}

}  // namespace
}  // namespace zav::core
