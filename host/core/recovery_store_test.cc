// Failure paths of the recovery folder store, with a file system that fails
// one chosen step: the named file keeps its old content, no temporary file
// is left where none may stay, and the reply says "false".
#include "core/recovery_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "core/bridge.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FakePlatform;
using testing::FaultFs;
using testing::kWriteSteps;
using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;

class RecoveryFaults : public ::testing::Test {
 protected:
  std::string Base() { return platform.DocumentsDir() + "/ZAV_Backup"; }
  std::string Sub() { return Base() + "/ZAV_Recovery"; }

  ScratchDir scratch;
  FakePlatform platform{scratch.path()};
  FaultFs fs;
  Bridge bridge{platform, fs};
};

TEST_F(RecoveryFaults, FailedPutKeepsOldContentAndLeavesNoTmp) {
  for (const char* step : kWriteSteps) {
    Spit(Sub() + "/sales_0001.json", "old");
    fs.FailStep(step, ".tmp");
    EXPECT_EQ(bridge.Handle("/rcPut", "n=sales_0001.json", "new content"), "false") << step;
    EXPECT_EQ(Slurp(Sub() + "/sales_0001.json"), "old") << step;
    EXPECT_FALSE(std::filesystem::exists(Sub() + "/sales_0001.json.tmp")) << step;
    fs.Reset();
  }
  EXPECT_EQ(bridge.Handle("/rcPut", "n=sales_0001.json", "new content"), "true");
  EXPECT_EQ(Slurp(Sub() + "/sales_0001.json"), "new content");
}

TEST_F(RecoveryFaults, FailedLegacyWriteKeepsTheLiveFile) {
  for (const char* step : kWriteSteps) {
    Spit(Base() + "/ZAV_Live_Recovery.json", "old");
    fs.FailStep(step, ".part");
    EXPECT_EQ(bridge.Handle("/legacyWrite", "", "new"), "false") << step;
    EXPECT_EQ(bridge.Handle("/legacyRead", "", ""), "old") << step;
    fs.Reset();
  }
}

TEST_F(RecoveryFaults, FailedExportEndDeletesThePartAndKeepsTheFinalFile) {
  for (const char* step : {"sync", "rename"}) {
    Spit(Base() + "/b.json", "old");
    ASSERT_EQ(bridge.Handle("/exportBegin", "n=b.json", ""), "true");
    ASSERT_EQ(bridge.Handle("/exportAppend", "", "new"), "true");
    fs.FailStep(step, ".part");
    EXPECT_EQ(bridge.Handle("/exportEnd", "", ""), "false") << step;
    EXPECT_EQ(Slurp(Base() + "/b.json"), "old") << step;
    EXPECT_FALSE(std::filesystem::exists(Base() + "/b.json.part")) << step;
    EXPECT_EQ(bridge.Handle("/exportAppend", "", "x"), "false") << "slot must be empty";
    fs.Reset();
  }
}

TEST_F(RecoveryFaults, FailedExportBeginKeepsTheOpenStream) {
  ASSERT_EQ(bridge.Handle("/exportBegin", "n=a.json", ""), "true");
  ASSERT_EQ(bridge.Handle("/exportAppend", "", "1"), "true");
  fs.FailStep("create", "b.json.part");
  EXPECT_EQ(bridge.Handle("/exportBegin", "n=b.json", ""), "false");
  EXPECT_EQ(bridge.Handle("/exportAppend", "", "2"), "true");
  EXPECT_EQ(bridge.Handle("/exportEnd", "", ""), "true");
  EXPECT_EQ(Slurp(Base() + "/a.json"), "12");
}

TEST_F(RecoveryFaults, FailedAppendIsReported) {
  ASSERT_EQ(bridge.Handle("/exportBegin", "n=a.json", ""), "true");
  fs.FailStep("append", "a.json.part");
  EXPECT_EQ(bridge.Handle("/exportAppend", "", "1"), "false");
  EXPECT_EQ(bridge.Handle("/exportAbort", "", ""), "true");
  EXPECT_FALSE(std::filesystem::exists(Base() + "/a.json.part"));
}

// Two writers of one name would otherwise share its ".tmp" file: one
// truncates what the other is about to rename, or finds it already gone.
TEST(RecoveryConcurrency, WritersOfOneNameAllSucceedAndTheLastWins) {
  ScratchDir scratch;
  FakePlatform platform(scratch.path());
  Bridge bridge(platform);
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([&, t] {
      std::string body(200000 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 8; ++i) {
        if (bridge.Handle("/rcPut", "n=shared.json", body) != "true") ++failures;
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures, 0);
  std::string got = bridge.Handle("/rcGet", "n=shared.json", "");
  ASSERT_GE(got.size(), 200000u);
  EXPECT_EQ(got, std::string(got.size(), got[0])) << "torn file";
  EXPECT_EQ(got.size(), 200000u + (got[0] - 'a'));
  EXPECT_EQ(bridge.Handle("/rcList", "", ""), "[\"shared.json\"]");
}

}  // namespace
}  // namespace zav::core
