// The recovery folder store through its routes: failure paths with a file
// system that fails one chosen step (the named file keeps its old content,
// no temporary file is left where none may stay, the reply says "false"),
// links planted inside the folder, and names the store must refuse.
#include "core/recovery_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "core/bridge.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FakePlatform;
using testing::FaultFs;
using testing::kWriteSteps;
using testing::MakeLink;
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

TEST_F(RecoveryFaults, FailedLegacyWriteKeepsTheLiveFileAndLeavesNoPart) {
  for (const char* step : kWriteSteps) {
    Spit(Base() + "/ZAV_Live_Recovery.json", "old");
    fs.FailStep(step, ".part");
    EXPECT_EQ(bridge.Handle("/legacyWrite", "", std::string(100000, 'n')), "false") << step;
    EXPECT_EQ(bridge.Handle("/legacyRead", "", ""), "old") << step;
    // A full disk must get its space back.
    EXPECT_FALSE(std::filesystem::exists(Base() + "/ZAV_Live_Recovery.json.part")) << step;
    fs.Reset();
  }
}

TEST_F(RecoveryFaults, FailedAppendSpoilsTheExportSoTheOldFileStays) {
  Spit(Base() + "/b.json", "old backup");
  ASSERT_EQ(bridge.Handle("/exportBegin", "n=b.json", ""), "true");
  ASSERT_EQ(bridge.Handle("/exportAppend", "", "{\"first\":"), "true");
  fs.FailStep("append", ".part");
  EXPECT_EQ(bridge.Handle("/exportAppend", "", "lost piece"), "false");
  EXPECT_FALSE(std::filesystem::exists(Base() + "/b.json.part")) << "space is freed at once";
  fs.Reset();
  // The disk has room again, but the file already misses a piece.
  EXPECT_EQ(bridge.Handle("/exportAppend", "", "\"last\"}"), "false");
  EXPECT_EQ(bridge.Handle("/exportEnd", "", ""), "false");
  EXPECT_EQ(Slurp(Base() + "/b.json"), "old backup");
  EXPECT_FALSE(std::filesystem::exists(Base() + "/b.json.part"));
  // The next export starts clean.
  ASSERT_EQ(bridge.Handle("/exportBegin", "n=b.json", ""), "true");
  ASSERT_EQ(bridge.Handle("/exportAppend", "", "whole"), "true");
  EXPECT_EQ(bridge.Handle("/exportEnd", "", ""), "true");
  EXPECT_EQ(Slurp(Base() + "/b.json"), "whole");
}

TEST_F(RecoveryFaults, AFailureSaysWhy) {
  ConfigStore config(fs, platform.ConfigDir());
  RecoveryStore store(platform, config, fs);
  fs.FailStep("append", ".part");
  Status s = store.LegacyWrite("x");
  EXPECT_EQ(s.code(), ENOSPC);
  EXPECT_EQ(s.ToString(),
            "write " + Base() + "/ZAV_Live_Recovery.json.part: No space left on device");
  ASSERT_TRUE(store.ExportBegin("b.json").ok());
  EXPECT_EQ(store.ExportAppend("x").ToString(),
            "write " + Base() + "/b.json.part: No space left on device");
  // The end tells the cause of the lost piece, not a bare refusal.
  EXPECT_EQ(store.ExportEnd().code(), ENOSPC);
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

// A link planted inside the recovery folder, pointing at a file outside it.
// Whatever the route, the outside file keeps its content and no route reads
// it; the chosen folder itself may be a link.
class RecoveryLinks : public ::testing::Test {
 protected:
  std::string Base() { return platform.DocumentsDir() + "/ZAV_Backup"; }
  std::string Sub() { return Base() + "/ZAV_Recovery"; }
  std::string Outside() { return scratch / "outside/secret.txt"; }
  static bool LinkTo(const std::string& target, const std::string& at) {
    return MakeLink(target, at);
  }

  ScratchDir scratch;
  FakePlatform platform{scratch.path()};
  Bridge bridge{platform};
};

struct LinkCase {
  const char* what;
  const char* link;  // under the base folder, pointing at the outside file
  const char* route;
  const char* query;
  const char* want;
  const char* then_regular;  // a file the route must leave as a plain file, or ""
};

TEST_F(RecoveryLinks, NoRouteGoesThroughALinkInsideTheFolder) {
  const LinkCase cases[] = {
      {"read a link", "ZAV_Recovery/a.json", "/rcGet", "n=a.json", "", ""},
      {"write through a .tmp link", "ZAV_Recovery/a.json.tmp", "/rcPut", "n=a.json", "true",
       "ZAV_Recovery/a.json"},
      {"write over a link", "ZAV_Recovery/a.json", "/rcPut", "n=a.json", "true",
       "ZAV_Recovery/a.json"},
      {"remove a link", "ZAV_Recovery/a.json", "/rcDelete", "n=a.json", "false", ""},
      {"list with a link", "ZAV_Recovery/a.json", "/rcList", "", "[\"plain.json\"]", ""},
      {"read a linked live file", "ZAV_Live_Recovery.json", "/legacyRead", "", "", ""},
      {"live file through a .part link", "ZAV_Live_Recovery.json.part", "/legacyWrite", "", "true",
       "ZAV_Live_Recovery.json"},
      {"export through a .part link", "b.json.part", "/exportBegin", "n=b.json", "true", ""},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Base());
    Spit(Outside(), "secret");
    Spit(Sub() + "/plain.json", "plain");
    if (!LinkTo(Outside(), Base() + "/" + c.link)) GTEST_SKIP() << "no links here";
    EXPECT_EQ(bridge.Handle(c.route, c.query, "page data"), c.want);
    if (std::string_view(c.route) == "/exportBegin") {
      EXPECT_EQ(bridge.Handle("/exportAppend", "", "page data"), "true");
      EXPECT_EQ(bridge.Handle("/exportEnd", "", ""), "true");
      EXPECT_EQ(Slurp(Base() + "/b.json"), "page data");
    }
    EXPECT_EQ(Slurp(Outside()), "secret");
    if (*c.then_regular) {
      const std::string path = Base() + "/" + c.then_regular;
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
      EXPECT_EQ(Slurp(path), "page data");
    }
    if (std::string_view(c.route) == "/rcDelete") {
      EXPECT_TRUE(std::filesystem::is_symlink(Base() + "/" + c.link)) << "a refused link stays";
    }
  }
}

TEST_F(RecoveryLinks, ALinkedSubfolderIsRefusedAndALinkedChosenFolderWorks) {
  std::filesystem::create_directories(scratch / "elsewhere");
  if (!LinkTo(scratch / "elsewhere", Sub())) GTEST_SKIP() << "no links here";
  EXPECT_EQ(bridge.Handle("/rcPut", "n=a.json", "x"), "false");
  EXPECT_EQ(bridge.Handle("/rcGet", "n=a.json", ""), "");
  EXPECT_EQ(bridge.Handle("/rcList", "", ""), "ERR");
  EXPECT_TRUE(std::filesystem::is_empty(scratch / "elsewhere"));

  std::filesystem::create_directories(scratch / "usb/backups");
  ASSERT_TRUE(LinkTo(scratch / "usb/backups", scratch / "chosen"));
  platform.pick_result = scratch / "chosen";
  ASSERT_EQ(bridge.Handle("/chooseFolder", "", ""), "true");
  EXPECT_EQ(bridge.Handle("/rcPut", "n=a.json", "x"), "true");
  EXPECT_EQ(Slurp(scratch / "usb/backups/ZAV_Recovery/a.json"), "x");
  EXPECT_EQ(bridge.Handle("/legacyWrite", "", "live"), "true");
  EXPECT_EQ(bridge.Handle("/legacyRead", "", ""), "live");
}

// Names the host keeps for itself, and names that are not UTF-8 once
// decoded: refused, so "%ff" and "%fe" can never name one file.
TEST_F(RecoveryLinks, ReservedAndUndecodableNamesAreRefused) {
  const std::pair<const char*, const char*> refused[] = {
      {"/rcPut", "n=a.json.tmp"},    {"/rcGet", "n=a.json.tmp"},
      {"/rcDelete", "n=a.json.tmp"}, {"/exportBegin", "n=b.json.part"},
      {"/rcPut", "n=%ff"},           {"/rcPut", "n=%fe"},
      {"/rcGet", "n=%ff"},           {"/rcDelete", "n=%fe"},
      {"/rcPut", "n=x%C3.json"},     {"/rcPut", "n=%ED%A0%80"},
      {"/exportBegin", "n=%ff"},
  };
  Spit(Sub() + "/a.json.tmp", "left by a crash");
  Spit(Sub() + "/\xEF\xBF\xBD", "named U+FFFD");
  for (const auto& [route, query] : refused) {
    std::string want = std::string_view(route) == "/rcGet" ? "" : "false";
    EXPECT_EQ(bridge.Handle(route, query, "page data"), want) << route << " " << query;
  }
  EXPECT_EQ(Slurp(Sub() + "/a.json.tmp"), "left by a crash");
  EXPECT_EQ(Slurp(Sub() + "/\xEF\xBF\xBD"), "named U+FFFD");
  EXPECT_EQ(bridge.Handle("/exportAppend", "", "x"), "false") << "no export was opened";
  // U+FFFD itself, sent as its UTF-8 bytes, is an ordinary name.
  EXPECT_EQ(bridge.Handle("/rcGet", "n=%EF%BF%BD", ""), "named U+FFFD");
  EXPECT_EQ(bridge.Handle("/rcPut", "n=%C3%A9.json", "e"), "true");
  EXPECT_EQ(Slurp(Sub() + "/\xC3\xA9.json"), "e");
}

// Two writers of one name would otherwise share its ".tmp" file: one
// truncates what the other is about to rename, or finds it already gone.
TEST(RecoveryConcurrency, WritersOfOneNameAllSucceedAndTheLastWins) {
  ScratchDir scratch;
  FakePlatform platform(scratch.path());
  Bridge bridge(platform);
  std::vector<std::thread> writers;
  writers.reserve(8);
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
  ASSERT_GE(got.size(), 200000U);
  EXPECT_EQ(got, std::string(got.size(), got[0])) << "torn file";
  EXPECT_EQ(got.size(), 200000U + (got[0] - 'a'));
  EXPECT_EQ(bridge.Handle("/rcList", "", ""), "[\"shared.json\"]");
}

}  // namespace
}  // namespace zav::core
