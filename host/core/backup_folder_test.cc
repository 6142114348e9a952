// The daily backup folder through its routes: its own configuration key,
// the durable stream, and the rule that only backup-pattern names are ever
// written, listed or removed there.
#include "core/backup_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/bridge.h"
#include "core/sha256.h"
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

constexpr char kDay[] = "ZAV_AUTO_BACKUP_2026-03-04.json";

// Runs the routes through a real Bridge over a scratch folder. Declaration order matters: platform
// is built from the scratch path, and the bridge keeps references to platform and fs, so it must
// be created last and destroyed first.
class BackupFolderRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir());
    // Only presets the picker's answer; no folder counts as chosen until a test calls
    // /bkChooseFolder.
    platform.pick_result = Dir();
  }
  std::string Dir() { return scratch / "drive/ZAV Backups"; }
  std::string Call(const std::string& path, const std::string& query = "",
                   const std::string& body = "") {
    return bridge.Handle(path, query, body);
  }
  // Returns "ok" or the name of the first step that failed. It does not call /bkAbort after a
  // failure, so a test that finds no ".part" file knows the failing step cleaned up by itself.
  std::string Write(const std::string& name, const std::string& content) {
    if (Call("/bkBegin", "n=" + name) != "true") return "begin";
    if (Call("/bkAppend", "", content) != "true") return "append";
    return Call("/bkEnd") == "true" ? "ok" : "end";
  }

  ScratchDir scratch;
  FakePlatform platform{scratch.path()};
  FaultFs fs;
  Bridge bridge{platform, fs};
};

// The pattern has to match the whole name: extra text in front ("../") or behind (".part", "x")
// fails, so an accepted name cannot carry a path.
TEST(DailyBackupName, OnlyTheDatedPatternIsABackupName) {
  const std::pair<const char*, bool> cases[] = {
      {"ZAV_AUTO_BACKUP_2026-03-04.json", true},
      {"ZAV_AUTO_BACKUP_2026-3-04.json", false},
      {"ZAV_AUTO_BACKUP_2026-03-04.json.part", false},
      {"ZAV_AUTO_BACKUP_2026-03-04.jsonx", false},
      {"ZAV_AUTO_BACKUP_2026-03-0a.json", false},
      {"ZAV_AUTO_BACKUP_2026_03_04.json", false},
      {"zav_auto_backup_2026-03-04.json", false},
      {"ZAV_ENTERPRISES_BACKUP_2026-03-04.json", false},
      {"../ZAV_AUTO_BACKUP_2026-03-04.json", false},
      {"notes.txt", false},
      {"", false},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(IsDailyBackupName(name), want) << name;
}

TEST_F(BackupFolderRoutes, NothingIsWrittenBeforeAFolderIsChosen) {
  EXPECT_EQ(Call("/bkFolder"), "");
  EXPECT_EQ(Call("/bkBegin", std::string("n=") + kDay), "false");
  // A list that cannot be made answers "ERR", not "[]", so the page can tell it from a folder
  // without backups.
  EXPECT_EQ(Call("/bkList"), "ERR");
  EXPECT_TRUE(std::filesystem::is_empty(Dir()));
}

TEST_F(BackupFolderRoutes, TheChoiceHasItsOwnKeyAndLeavesTheRecoveryFolder) {
  platform.pick_result = std::nullopt;
  EXPECT_EQ(Call("/bkChooseFolder"), "false") << "a cancelled picker";
  platform.pick_result = Dir();
  ASSERT_EQ(Call("/bkChooseFolder"), "true");
  EXPECT_EQ(platform.picker_titles.back(), "Choose Backup Folder");
  EXPECT_EQ(Call("/bkFolder"), "ZAV Backups");
  // Reads the configuration file itself, so the check covers what was stored on disk and not just
  // what the route reports.
  const auto config = nlohmann::json::parse(*Slurp(platform.ConfigFile()));
  EXPECT_EQ(config.value("backupFolder", ""), Dir());
  EXPECT_FALSE(config.contains("folder")) << "live recovery stays where it was";

  ASSERT_EQ(Write(kDay, "{\"whole\":1}"), "ok");
  EXPECT_EQ(Slurp(Dir() + "/" + kDay), "{\"whole\":1}");
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/" + kDay + ".part"));
}

TEST_F(BackupFolderRoutes, AFailedWriteKeepsTheDaysEarlierFileAndLeavesNoPart) {
  ASSERT_EQ(Call("/bkChooseFolder"), "true");
  // Each pass puts the earlier file back and makes one write step fail, so the checks hold for a
  // failure at any listed point.
  for (const char* step : kWriteSteps) {
    Spit(Dir() + "/" + kDay, "earlier");
    fs.FailStep(step, ".part");
    // The failure may surface in begin, append or end depending on the step, so only "not ok" is
    // required.
    EXPECT_NE(Write(kDay, "later"), "ok") << step;
    EXPECT_EQ(Slurp(Dir() + "/" + kDay), "earlier") << step;
    EXPECT_FALSE(std::filesystem::exists(Dir() + "/" + kDay + ".part")) << step;
    // Clears the fault so that the next pass, and the abort check after the loop, start without
    // it.
    fs.Reset();
  }
  // Here no step fails: data has already been appended when the page gives up, and the earlier
  // file must still be untouched.
  ASSERT_EQ(Call("/bkBegin", std::string("n=") + kDay), "true");
  ASSERT_EQ(Call("/bkAppend", "", "half"), "true");
  EXPECT_EQ(Call("/bkAbort"), "true");
  EXPECT_EQ(Slurp(Dir() + "/" + kDay), "earlier");
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/" + kDay + ".part"));
}

TEST_F(BackupFolderRoutes, OnlyBackupNamesAreWrittenListedOrRemoved) {
  ASSERT_EQ(Call("/bkChooseFolder"), "true");
  Spit(Dir() + "/ZAV_AUTO_BACKUP_2026-01-31.json", "old");
  Spit(Dir() + "/holiday.jpg", "photo");
  Spit(Dir() + "/ZAV_ENTERPRISES_BACKUP_2026-01-31.json", "manual");
  Spit(Dir() + "/ZAV_AUTO_BACKUP_2026-02-01.json.part", "leftover");
  Spit(scratch / "outside.txt", "secret");
  // The link has a valid backup name but points outside the folder. Where links cannot be created,
  // the result is false and the link checks are skipped.
  const bool linked = MakeLink(scratch / "outside.txt", Dir() + "/ZAV_AUTO_BACKUP_2026-02-02.json");
  // Just one entry has both a matching name and a regular file behind it.
  EXPECT_EQ(Call("/bkList"), "[\"ZAV_AUTO_BACKUP_2026-01-31.json\"]");

  // "..%2Foutside.txt" reaches the name check as "../outside.txt", because the argument is decoded
  // first.
  for (const char* name : {"holiday.jpg", "ZAV_ENTERPRISES_BACKUP_2026-01-31.json",
                           "ZAV_AUTO_BACKUP_2026-02-01.json.part", "..%2Foutside.txt",
                           "ZAV_AUTO_BACKUP_2026-02-02.json"}) {
    const bool the_link = std::string_view(name).starts_with("ZAV_AUTO_BACKUP_2026-02-02");
    if (the_link && !linked) continue;
    EXPECT_EQ(Call("/bkRemove", std::string("n=") + name), "false") << name;
    // The link's name does fit the pattern, so the refusal by name that /bkBegin is tested for
    // below does not apply to it.
    if (the_link) continue;
    EXPECT_EQ(Call("/bkBegin", std::string("n=") + name), "false") << name;
  }
  EXPECT_EQ(Slurp(Dir() + "/holiday.jpg"), "photo");
  EXPECT_EQ(Slurp(Dir() + "/ZAV_ENTERPRISES_BACKUP_2026-01-31.json"), "manual");
  if (linked) {
    EXPECT_TRUE(std::filesystem::is_symlink(Dir() + "/ZAV_AUTO_BACKUP_2026-02-02.json"));
  }
  // Neither the link nor the "../" name may have reached the file outside.
  EXPECT_EQ(Slurp(scratch / "outside.txt"), "secret");

  EXPECT_EQ(Call("/bkRemove", "n=ZAV_AUTO_BACKUP_2026-01-31.json"), "true");
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/ZAV_AUTO_BACKUP_2026-01-31.json"));
  // The photo, the manual backup and the leftover part are still in the folder, yet the list is
  // empty.
  EXPECT_EQ(Call("/bkList"), "[]");
}

TEST_F(BackupFolderRoutes, AnExportIsConfirmedBySizeAndDigest) {
  const std::string base = platform.DocumentsDir() + "/ZAV_Backup";
  // The accented letter takes two bytes in UTF-8, so the size check would fail if characters were
  // counted instead of bytes.
  const std::string content = "{\"sales\":[{\"id\":1,\"n\":\"caf\xc3\xa9\"}]}";
  ASSERT_EQ(Call("/exportBegin", "n=ZAV_ENTERPRISES_BACKUP_2026-03-04.json"), "true");
  ASSERT_EQ(Call("/exportAppend", "", content), "true");
  ASSERT_EQ(Call("/exportEnd"), "true");
  const auto reply =
      nlohmann::json::parse(Call("/exportDigest", "n=ZAV_ENTERPRISES_BACKUP_2026-03-04.json"));
  EXPECT_EQ(reply["size"], content.size());
  EXPECT_EQ(reply["sha256"], Sha256Hex(content));

  // This file does exist, so its empty reply comes from the name rule; the next one has a proper
  // name but no file.
  Spit(base + "/notes.json", "x");
  EXPECT_EQ(Call("/exportDigest", "n=notes.json"), "") << "not an export name";
  EXPECT_EQ(Call("/exportDigest", "n=ZAV_ENTERPRISES_BACKUP_2026-03-05.json"), "") << "missing";
}

}  // namespace
}  // namespace zav::core
