// The route table as the page sees it: route names, reply texts and the
// recovery folder layout, through Bridge::Handle on a scratch home folder.
#include "core/bridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FakePlatform;
using testing::MakeLink;
using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;
using testing::TrySpit;

// gtest builds a new fixture for each test, so the bridge's state, such as an open export stream,
// does not carry over from one test to the next.
class BridgeTest : public ::testing::Test {
 protected:
  std::string Call(std::string_view path, std::string_view query = "", std::string_view body = "") {
    return bridge.Handle(path, query, body);
  }
  // The default folder names are spelled out here instead of being asked from the bridge, so a
  // changed layout makes the tests fail rather than follow along.
  std::string Base() { return platform.DocumentsDir() + "/ZAV_Backup"; }
  std::string Sub() { return Base() + "/ZAV_Recovery"; }

  // The order of these three matters: the platform is built on the scratch path and the bridge on
  // the platform. Destruction runs in reverse, so the bridge is gone before the folder it writes
  // to.
  ScratchDir scratch;
  FakePlatform platform{scratch.path()};
  Bridge bridge{platform};
};

TEST_F(BridgeTest, DispatchesByExactCaseSensitiveName) {
  EXPECT_EQ(Call("/ping"), "ok");
  // A doubled leading slash still finds the route, while a trailing one does not: "/ping/" is
  // among the unknown names below.
  EXPECT_EQ(Call("//ping"), "ok");
  // The reply is the mode, a bar and the printer name. With nothing stored the mode falls back to
  // "driver" and the name is empty, so the text ends at the bar.
  EXPECT_EQ(Call("/printCfg"), "driver|");
  EXPECT_EQ(Call("//printCfg"), "driver|");
  for (const char* unknown :
       {"/printcfg", "/PING", "/ping/", "/pin", "/pingx", "", "/", "/rcput"}) {
    // The query and body would make a valid rcPut, so if "/rcput" were matched without regard to
    // case, a.json would appear and the check after the loop would fail.
    EXPECT_EQ(Call(unknown, "n=a.json", "x"), "") << unknown;
  }
  // An unknown route did no work.
  EXPECT_FALSE(std::filesystem::exists(Sub() + "/a.json"));
}

TEST_F(BridgeTest, NamedFilesRoundTripInTheRecoverySubfolder) {
  // E2 82 AC is the euro sign in UTF-8. The bytes must reach the disk and come back unchanged,
  // neither re-encoded nor turned into a JSON escape.
  EXPECT_EQ(Call("/rcPut", "n=products_0001.json", "{\"a\":\"\xE2\x82\xAC\"}"), "true");
  EXPECT_EQ(Slurp(Sub() + "/products_0001.json"), "{\"a\":\"\xE2\x82\xAC\"}");
  EXPECT_EQ(Call("/rcGet", "n=products_0001.json"), "{\"a\":\"\xE2\x82\xAC\"}");
  EXPECT_EQ(Call("/rcPut", "n=products_0001.json", "v2"), "true");
  EXPECT_EQ(Call("/rcGet", "n=products_0001.json"), "v2");
  EXPECT_EQ(Call("/rcList"), "[\"products_0001.json\"]");
  EXPECT_EQ(Call("/rcDelete", "n=products_0001.json"), "true");
  EXPECT_EQ(Call("/rcGet", "n=products_0001.json"), "");
  EXPECT_EQ(Call("/rcDelete", "n=products_0001.json"), "true");  // already gone: no error
  EXPECT_EQ(Call("/rcList"), "[]");
}

TEST_F(BridgeTest, RejectedNamesTouchNothing) {
  // The first name below decodes to "../outside.json", which seen from the recovery subfolder is
  // exactly this file. It is planted so that a write or delete that got out of the subfolder would
  // show.
  Spit(Base() + "/outside.json", "keep");
  for (const char* q :
       {"n=..%2Foutside.json", "n=%2Ftmp%2Fx", "n=a%5Cb", "n=c%3Ax", "n=", "", "n=a..b"}) {
    // Names are judged after percent-decoding: %2F is a slash, %5C a backslash and %3A a colon. A
    // missing "n" counts as an empty name, and "a..b" is refused although it holds no separator.
    EXPECT_EQ(Call("/rcPut", q, "evil"), "false") << q;
    EXPECT_EQ(Call("/rcGet", q), "") << q;
    EXPECT_EQ(Call("/rcDelete", q), "false") << q;
    EXPECT_EQ(Call("/exportBegin", q), "false") << q;
  }
  EXPECT_EQ(Slurp(Base() + "/outside.json"), "keep");
  EXPECT_EQ(Call("/rcList"), "[]");
  EXPECT_EQ(Call("/exportAppend", "", "x"), "false");  // no stream was opened
}

TEST_F(BridgeTest, GetAnswersEmptyForTextThatIsNotUtf8) {
  // The byte FF cannot occur in UTF-8, and the lone C3 further down starts a two-byte character
  // that never ends. Both files answer like a missing one, so the page never gets half-decoded
  // text.
  Spit(Sub() + "/bin.json", "ok\xff");
  EXPECT_EQ(Call("/rcGet", "n=bin.json"), "");
  Spit(Base() + "/ZAV_Live_Recovery.json", "\xC3");
  EXPECT_EQ(Call("/legacyRead"), "");
}

// Making the name with the byte FF and making the link may fail on some systems. Their results are
// dropped because neither entry may be listed, so the expected names are the same either way.
TEST_F(BridgeTest, ListShowsOnlyRegularFilesWithUtf8NamesAndNoTmp) {
  Spit(Sub() + "/a.json", "1");
  Spit(Sub() + "/a.json.tmp", "2");
  Spit(Sub() + "/b.json.part", "3");  // ".part" is not filtered
  (void)TrySpit(Sub() + "/bad\xff.json", "4");
  std::filesystem::create_directories(Sub() + "/folder.json");
  (void)MakeLink(Sub() + "/a.json", Sub() + "/link.json");
  auto names = nlohmann::json::parse(Call("/rcList"));
  std::vector<std::string> got = names;
  // Sorted first, because the order in which a folder is listed is not part of what is checked.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a.json", "b.json.part"}));
}

TEST_F(BridgeTest, ListEscapesNamesAsCompactJson) {
  // Windows allows neither quotes nor backslashes in file names, so the test is skipped where the
  // file cannot be made. In the reply those two are escaped, while the accented letter stays as
  // raw UTF-8.
  if (!TrySpit(Sub() + "/q\"uo\\te \xC3\xA9.json", "1")) GTEST_SKIP() << "no such name here";
  EXPECT_EQ(Call("/rcList"), "[\"q\\\"uo\\\\te \xC3\xA9.json\"]");
}

TEST_F(BridgeTest, ListAnswersErrWhenTheSubfolderCannotBeRead) {
  std::filesystem::create_directories(Base());
  // With a plain file in the folder's place the listing itself fails. "ERR" lets the page tell
  // this from "[]", the reply for a folder with nothing to show.
  Spit(Sub(), "a file where the folder should be");
  EXPECT_EQ(Call("/rcList"), "ERR");
  EXPECT_EQ(Call("/rcPut", "n=x.json", "1"), "false");
}

TEST_F(BridgeTest, DefaultBaseFolderIsCreatedOnFirstUse) {
  ASSERT_FALSE(std::filesystem::exists(Base()));
  // Even a read creates the base folder. The reply is empty because there is no live file in it
  // yet.
  EXPECT_EQ(Call("/legacyRead"), "");
  EXPECT_TRUE(std::filesystem::is_directory(Base()));
}

TEST_F(BridgeTest, ChosenFolderIsStoredAndUsedFromThenOn) {
  // Without a picked folder the reply is "false" and no configuration file is made, so an earlier
  // choice would not be overwritten either.
  platform.pick_result.reset();
  EXPECT_EQ(Call("/chooseFolder"), "false");
  EXPECT_FALSE(std::filesystem::exists(platform.ConfigFile()));

  std::string chosen = scratch / "usb stick";
  platform.pick_result = chosen;
  EXPECT_EQ(Call("/chooseFolder"), "true");
  EXPECT_EQ(platform.picker_titles.back(), "Select Recovery Folder");
  EXPECT_EQ(nlohmann::json::parse(*Slurp(platform.ConfigFile())),
            nlohmann::json({{"folder", chosen}}));
  // The same bridge object handles the choice and the writes, so the new folder takes effect at
  // once. Recovery files go to its subfolder and the live file directly into it.
  EXPECT_EQ(Call("/rcPut", "n=x.json", "1"), "true");
  EXPECT_EQ(Slurp(chosen + "/ZAV_Recovery/x.json"), "1");
  EXPECT_EQ(Call("/legacyWrite", "", "live"), "true");
  EXPECT_EQ(Slurp(chosen + "/ZAV_Live_Recovery.json"), "live");
}

TEST_F(BridgeTest, InvalidConfigurationIsReplacedByOnlyTheNewKeys) {
  for (const char* old : {"{not json", "[1,2]", "\"text\"", ""}) {
    // Content that is not a JSON object reads as an empty object, so the update writes back its
    // own keys and nothing of the old text.
    Spit(platform.ConfigFile(), old);
    platform.pick_result = scratch / "f";
    EXPECT_EQ(Call("/chooseFolder"), "true");
    EXPECT_EQ(nlohmann::json::parse(*Slurp(platform.ConfigFile())),
              nlohmann::json({{"folder", scratch / "f"}}))
        << old;

    // The old text is planted again because the folder choice has just turned the file into a
    // valid object. Without this the printer choice would start from that object and keep its
    // "folder" key.
    Spit(platform.ConfigFile(), old);
    EXPECT_EQ(Call("/setPrinter", "n=Till%20One&m=raw"), "true");
    EXPECT_EQ(nlohmann::json::parse(*Slurp(platform.ConfigFile())),
              nlohmann::json({{"printer", "Till One"}, {"pmode", "raw"}}))
        << old;
  }
}

TEST_F(BridgeTest, FolderChoiceKeepsOtherKeys) {
  // "extra" stands for a key the host does not know. The comparison is between parsed values, so
  // the order of keys in the file does not matter.
  Spit(platform.ConfigFile(), R"({"printer":"P","pmode":"raw","extra":[1]})");
  platform.pick_result = scratch / "f";
  EXPECT_EQ(Call("/chooseFolder"), "true");
  EXPECT_EQ(nlohmann::json::parse(*Slurp(platform.ConfigFile())),
            nlohmann::json::parse(R"({"printer":"P","pmode":"raw","extra":[1],"folder":")" +
                                  (scratch / "f") + "\"}"));
  EXPECT_EQ(Call("/printCfg"), "raw|P");
}

// The printer choice and the folder choice rewrite the same file; run at the
// same moment, neither may lose the other's key.
TEST_F(BridgeTest, ConcurrentPrinterAndFolderChoicesKeepBothKeys) {
  const std::string folder = scratch / "usb";
  platform.pick_result = folder;
  // One round could pass by luck if the two threads never overlapped, so the race is run 20 times.
  // Resetting the file and changing the printer name each round keeps a leftover key from hiding a
  // lost one.
  for (int round = 0; round < 20; ++round) {
    Spit(platform.ConfigFile(), "{}");
    std::string printer = "Till " + std::to_string(round);
    std::thread a([&] { EXPECT_EQ(Call("/setPrinter", "m=raw&n=" + printer), "true"); });
    std::thread b([&] { EXPECT_EQ(Call("/chooseFolder"), "true"); });
    // Both threads must have finished before the file is read, or a missing key could just mean a
    // write still under way.
    a.join();
    b.join();
    EXPECT_EQ(nlohmann::json::parse(*Slurp(platform.ConfigFile())),
              nlohmann::json({{"folder", folder}, {"printer", printer}, {"pmode", "raw"}}))
        << "round " << round;
  }
}

TEST_F(BridgeTest, ExportAbortLeavesNothing) {
  // Aborting with nothing open also answers "true", so the page can abort without knowing whether
  // a stream exists.
  EXPECT_EQ(Call("/exportAbort"), "true");  // no stream yet
  EXPECT_EQ(Call("/exportBegin", "n=ZAV_ENTERPRISES_BACKUP_2026-01-02.json"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "{\"a\":"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "1}"), "true");
  EXPECT_EQ(Call("/exportAbort"), "true");
  // The whole folder is checked, so a leftover ".part" file would fail this as well as a finished
  // export.
  EXPECT_TRUE(std::filesystem::is_empty(Base()));
  EXPECT_EQ(Call("/exportAppend", "", "late"), "false");
  EXPECT_EQ(Call("/exportEnd"), "false");
}

TEST_F(BridgeTest, ExportEndGivesThePiecesInOrderAndOnlyThen) {
  const std::string final_path = Base() + "/ZAV_ENTERPRISES_BACKUP_2026-01-02.json";
  // An older export under the same name shows when the replacement happens: pieces collect in a
  // ".part" file, and the final name keeps its old content until exportEnd.
  Spit(final_path, "previous");
  EXPECT_EQ(Call("/exportBegin", "n=ZAV_ENTERPRISES_BACKUP_2026-01-02.json"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "{\"a\":"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "1}"), "true");
  EXPECT_EQ(Slurp(final_path), "previous");  // untouched until the end
  EXPECT_EQ(Call("/exportEnd"), "true");
  EXPECT_EQ(Slurp(final_path), "{\"a\":1}");
  EXPECT_FALSE(std::filesystem::exists(final_path + ".part"));
  EXPECT_EQ(Call("/exportEnd"), "false");  // the slot is empty again
}

TEST_F(BridgeTest, StreamedLiveFileIsWhatLegacyReadReturns) {
  // An export lands directly in the base folder, not in the recovery subfolder. Under this name it
  // therefore becomes the file that legacyRead and legacyWrite use.
  EXPECT_EQ(Call("/exportBegin", "n=ZAV_Live_Recovery.json"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "part one,"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "part two"), "true");
  EXPECT_EQ(Call("/exportEnd"), "true");
  EXPECT_EQ(Call("/legacyRead"), "part one,part two");
  EXPECT_EQ(Call("/legacyWrite", "", "whole"), "true");
  EXPECT_EQ(Call("/legacyRead"), "whole");
  EXPECT_FALSE(std::filesystem::exists(Base() + "/ZAV_Live_Recovery.json.part"));
}

TEST_F(BridgeTest, NewExportBeginReplacesAnOpenStreamAndKeepsItsPart) {
  EXPECT_EQ(Call("/exportBegin", "n=one.json"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "1"), "true");
  // Beginning again drops the open stream without aborting it: one.json.part stays on disk with
  // its "1", but never gets its final name. exportAbort, by contrast, removes the part file.
  EXPECT_EQ(Call("/exportBegin", "n=two.json"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "2"), "true");
  EXPECT_EQ(Call("/exportEnd"), "true");
  EXPECT_EQ(Slurp(Base() + "/one.json.part"), "1");
  EXPECT_EQ(Slurp(Base() + "/two.json"), "2");
  EXPECT_FALSE(std::filesystem::exists(Base() + "/one.json"));
}

TEST_F(BridgeTest, LegacyWriteDuringALiveStreamCannotTearTheLiveFile) {
  EXPECT_EQ(Call("/exportBegin", "n=ZAV_Live_Recovery.json"), "true");
  EXPECT_EQ(Call("/exportAppend", "", "stream "), "true");
  EXPECT_EQ(Call("/legacyWrite", "", "whole"), "true");
  // The stream shared the ".part" file and is gone; its late pieces must
  // not land in the file that was just renamed into place.
  EXPECT_EQ(Call("/exportAppend", "", "late"), "false");
  // With the stream gone, exportEnd has nothing to rename, so it cannot put partial content over
  // the live file.
  EXPECT_EQ(Call("/exportEnd"), "false");
  EXPECT_EQ(Call("/legacyRead"), "whole");
}

}  // namespace
}  // namespace zav::core
