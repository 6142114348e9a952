// The real disk behind FileSystem: new files are never made through a link
// or over an existing entry, a refused link is not read, a FIFO does not
// hang a reader, and each failure names its step, path and cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "core/fs.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;

// GoogleTest builds a new fixture for each test, so entries made in one test's folder are not seen
// by another, although fs is the same shared object.
class PosixFsTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FileSystem& fs = SystemFileSystem();
};

TEST_F(PosixFsTest, CreateFileMakesOnlyNewFiles) {
  Spit(dir / "outside", "secret");
  Spit(dir / "existing", "old");
  std::filesystem::create_symlink(dir / "outside", dir / "link");
  // The target does not exist, so an open with O_CREAT but without O_EXCL or O_NOFOLLOW would
  // create it through the link. The check on "nowhere" below catches that.
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  for (const char* name : {"existing", "link", "dangling"}) {
    std::unique_ptr<WritableFile> file;
    Status s = fs.CreateFile(dir / name, &file);
    EXPECT_FALSE(s.ok()) << name;
    EXPECT_EQ(s.code(), EEXIST) << name;
    // CreateFile must not touch the out parameter when it fails.
    EXPECT_EQ(file, nullptr) << name;
  }
  EXPECT_EQ(Slurp(dir / "outside"), "secret");
  EXPECT_EQ(Slurp(dir / "existing"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(fs.CreateFile(dir / "new", &file).ok());
  ASSERT_TRUE(file->Append("abc").ok());
  ASSERT_TRUE(file->Close().ok());
  EXPECT_EQ(Slurp(dir / "new"), "abc");
}

TEST_F(PosixFsTest, ReadFileRefusesLinksWhenAskedAndEverythingButFiles) {
  Spit(dir / "outside", "secret");
  std::filesystem::create_symlink(dir / "outside", dir / "link");
  // Nothing opens the write end, so a plain blocking open for reading would wait here for good.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string got;
  // ELOOP is what open reports when O_NOFOLLOW meets a link.
  EXPECT_EQ(fs.ReadFile(dir / "link", Links::kRefuse, &got).code(), ELOOP);
  EXPECT_EQ(got, "");
  ASSERT_TRUE(fs.ReadFile(dir / "link", Links::kFollow, &got).ok());
  EXPECT_EQ(got, "secret");
  // Empties the text left by the successful read above.
  got.clear();
  EXPECT_EQ(fs.ReadFile(dir / "fifo", Links::kRefuse, &got).ToString(),
            dir / "fifo" + ": not a file");
  Status missing = fs.ReadFile(dir / "missing", Links::kRefuse, &got);
  EXPECT_TRUE(missing.IsNotFound());
  // The full message is compared, so the step name "open", the path and the system's error text
  // are all fixed by this test.
  EXPECT_EQ(missing.ToString(), "open " + dir / "missing" + ": No such file or directory");
}

TEST_F(PosixFsTest, InspectDoesNotFollowTheLastStep) {
  Spit(dir / "file", "1");
  std::filesystem::create_directories(dir / "folder");
  std::filesystem::create_symlink(dir / "folder", dir / "link");
  const std::pair<const char*, FileKind> cases[] = {
      {"file", FileKind::kRegular},
      {"folder", FileKind::kDirectory},
      {"link", FileKind::kLink},
      {"missing", FileKind::kMissing},
  };
  for (const auto& [name, want] : cases) {
    // Starts as kOther, which no case expects, so an Inspect that returned Ok without setting kind
    // would fail.
    FileKind kind = FileKind::kOther;
    ASSERT_TRUE(fs.Inspect(dir / name, &kind).ok()) << name;
    EXPECT_EQ(kind, want) << name;
  }
}

}  // namespace
}  // namespace zav::core
