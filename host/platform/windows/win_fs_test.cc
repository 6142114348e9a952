// The disk on Win32 behind FileSystem: new files never go over an existing
// entry, a rename replaces its target, folders and missing files are told
// apart from files, and the installer's folder refuses what is not a folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "core/fs.h"
#include "core/test_support.h"
#include "core/update_file.h"

namespace zav::core {
namespace {

using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;

// GoogleTest builds a new fixture for each test, while `fs` is the one object that the whole
// process shares.
class WinFsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FileSystem& fs = SystemFileSystem();
};

TEST_F(WinFsTest, CreateFileMakesOnlyNewFilesAndRenameReplaces) {
  Spit(dir / "existing", "old");
  std::filesystem::create_directories(dir / "folder");
  // A folder holds its name against a new file just as a file does, and the output pointer must
  // stay null both times.
  for (const char* name : {"existing", "folder"}) {
    std::unique_ptr<WritableFile> file;
    Status s = fs.CreateFile(dir / name, &file);
    EXPECT_EQ(s.code(), EEXIST) << name;
    EXPECT_EQ(file, nullptr) << name;
  }
  EXPECT_EQ(Slurp(dir / "existing"), "old");

  // Non-ASCII names go through as UTF-8 both ways.
  const std::string name = dir / "n\xC3\xA9w.json";
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(fs.CreateFile(name, &file).ok());
  ASSERT_TRUE(file->Append("new content").ok());
  ASSERT_TRUE(file->Sync().ok());
  // The handle does not share deletion, so Windows would refuse the rename below while the file is
  // open.
  ASSERT_TRUE(file->Close().ok());
  ASSERT_TRUE(fs.Rename(name, dir / "existing").ok());
  EXPECT_EQ(Slurp(dir / "existing"), "new content");
  EXPECT_FALSE(std::filesystem::exists(testing::FsPath(name)));
  ASSERT_TRUE(fs.SyncDir(dir.path()).ok());

  std::vector<DirEntry> entries;
  ASSERT_TRUE(fs.ListDir(dir.path(), &entries).ok());
  // A map takes the listing's order out of the comparison. Comparing it whole also shows that the
  // renamed file's old name is gone and that "." and ".." are left out.
  std::map<std::string, bool> regular;
  for (const DirEntry& e : entries) regular[e.name] = e.regular;
  EXPECT_EQ(regular, (std::map<std::string, bool>{{"existing", true}, {"folder", false}}));
}

TEST_F(WinFsTest, ReadAndInspectTellFilesFoldersAndMissingApart) {
  Spit(dir / "file", "1");
  std::filesystem::create_directories(dir / "folder");
  std::string got;
  // Without backup semantics the open itself would fail, and the message would be about access
  // instead.
  EXPECT_EQ(fs.ReadFile(dir / "folder", Links::kRefuse, &got).ToString(),
            dir / "folder" + ": not a file");
  Status missing = fs.ReadFile(dir / "missing", Links::kRefuse, &got);
  EXPECT_TRUE(missing.IsNotFound());
  // The slash binds tighter than the plus, so the path is joined before the text is put around it.
  EXPECT_EQ(missing.ToString(), "open " + dir / "missing" + ": No such file or directory");
  ASSERT_TRUE(fs.ReadFile(dir / "file", Links::kRefuse, &got).ok());
  EXPECT_EQ(got, "1");

  const std::pair<const char*, FileKind> cases[] = {
      {"file", FileKind::kRegular},
      {"folder", FileKind::kDirectory},
      {"missing", FileKind::kMissing},
  };
  for (const auto& [name, want] : cases) {
    // Starts as a kind that no case expects, so an Inspect that returned Ok without setting it
    // would fail the test.
    FileKind kind = FileKind::kOther;
    ASSERT_TRUE(fs.Inspect(dir / name, &kind).ok()) << name;
    EXPECT_EQ(kind, want) << name;
  }
  EXPECT_TRUE(fs.Remove(dir / "missing").IsNotFound());
  ASSERT_TRUE(fs.Remove(dir / "file").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "file"));
}

TEST_F(WinFsTest, TheInstallerFileLivesInARealFolderOfItsOwn) {
  const std::string folder = PrivateUpdateDir(dir.path());
  ASSERT_EQ(folder, dir / "zav-update");
  // The second call meets ERROR_ALREADY_EXISTS and goes on to check that the entry is a real
  // folder.
  EXPECT_EQ(PrivateUpdateDir(dir.path()), folder) << "an existing folder is used again";

  const std::string path = folder + "/ZAV-POS-Setup.exe";
  // Create deletes this leftover before it asks for a new file, which would otherwise fail because
  // the name is taken.
  Spit(path, "left by an earlier attempt");
  InstallerFile file;
  ASSERT_TRUE(file.Create(path));
  ASSERT_TRUE(file.Write("MZ installer"));
  // Two letters, a space and nine letters make 12 bytes. The size is asked before Close, since a
  // closed file answers -1.
  EXPECT_EQ(file.Size(), 12);
  ASSERT_TRUE(file.Close(/*executable=*/true));
  EXPECT_EQ(ReadInstallerFile(path), "MZ installer");
  EXPECT_EQ(ReadInstallerFile(folder), std::nullopt);

  ScratchDir other;
  // CreateDirectoryW reports a plain file of that name as already existing too, so it is the
  // attribute check that has to refuse it.
  Spit(other / "zav-update", "a file where the folder goes");
  EXPECT_EQ(PrivateUpdateDir(other.path()), "");
}

}  // namespace
}  // namespace zav::core
