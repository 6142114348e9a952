/*
 * Carries out the file operations with POSIX calls, keeping no state of its own beyond the
 * descriptor each open file owns. A new file comes from CreateFile, takes its bytes through
 * Append, and is forced to disk by Sync before Close. A renamed entry is made durable by a
 * separate SyncDir on its folder. Failures come back as false, null or nullopt.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/fs.h"

namespace zav::core {
namespace {

class PosixWritableFile final : public WritableFile {
 public:
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  // A close error is lost here, so a caller that needs it must call Close() itself first.
  ~PosixWritableFile() override { Close(); }

  bool Append(std::string_view data) override {
    if (fd_ < 0) return false;
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        // A signal arrived before any byte was written; nothing is lost by trying again.
        if (errno == EINTR) continue;
        return false;
      }
      // write() may take less than it was given: with 10 bytes and n = 4, the next round sends the
      // last 6.
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  bool Sync() override { return fd_ >= 0 && ::fsync(fd_) == 0; }

  bool Close() override {
    if (fd_ < 0) return true;
    int rc = ::close(fd_);
    // Cleared even when close() failed: the number may already belong to a file another thread
    // opened, and a second close would hit that one.
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

class PosixFs final : public FileSystem {
 public:
  std::unique_ptr<WritableFile> CreateFile(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixWritableFile>(fd);
  }

  std::optional<std::string> ReadFile(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
  }

  std::optional<std::vector<DirEntry>> ListDir(const std::string& path) override {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return std::nullopt;
    std::vector<DirEntry> out;
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      bool regular = e->d_type == DT_REG;
      // Some file systems do not fill in d_type. The entry is then inspected without following
      // links, so a link counts as not regular, just as DT_LNK does.
      if (e->d_type == DT_UNKNOWN) {
        struct stat st;
        regular = ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISREG(st.st_mode);
      }
      out.push_back({std::move(name), regular});
    }
    ::closedir(dir);
    return out;
  }

  bool Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool CreateDirs(const std::string& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Success means that a folder is there now, whether this call made it or it already existed.
    return std::filesystem::is_directory(path, ec);
  }

  bool SyncDir(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    // Saved before close(), which may overwrite errno.
    int err = errno;
    ::close(fd);
    // Some file systems (FUSE mounts, a few network ones) cannot sync a
    // folder at all; the rename is as durable there as it will ever be.
    return rc == 0 || err == EINVAL || err == ENOTSUP || err == ENOSYS;
  }
};

}  // namespace

FileSystem& PosixFileSystem() {
  // Never deleted, so it stays usable while static objects are being destroyed at exit.
  static PosixFs* fs = new PosixFs;
  return *fs;
}

}  // namespace zav::core
