/*
 * Implements FileSystem and WritableFile on Linux with direct system calls, reporting failures as
 * a Status that names the path. SystemFileSystem() hands out one shared PosixFs, which has no
 * fields, so the state of a write lives in the PosixWritableFile that CreateFile returns. Each
 * step is a separate call: for a new file to survive a crash under its final name, the caller
 * appends, syncs and closes it, renames it, then calls SyncDir on the folder. Out parameters are
 * set only when the call succeeds.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/fs.h"

namespace zav::core {
namespace {

// Owns fd_ from construction until Close, which sets it to -1. After that Append and Sync fail
// with EBADF instead of using a descriptor number the process may have given to another file.
class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // A close error is dropped here, so a caller that needs to know about it must call Close itself
  // first.
  ~PosixWritableFile() override { (void)Close(); }

  Status Append(std::string_view data) override {
    if (fd_ < 0) return Status::FromErrno(EBADF, "write", path_);
    while (!data.empty()) {
      // write may take fewer bytes than asked. If it takes 4 of 10, remove_prefix leaves the last
      // 6 for the next pass.
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        // EINTR means a signal came before any byte was taken, so the same bytes are tried again.
        if (errno == EINTR) continue;
        return Status::FromErrno(errno, "write", path_);
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return Status::Ok();
  }

  Status Sync() override {
    if (fd_ < 0) return Status::FromErrno(EBADF, "fsync", path_);
    if (::fsync(fd_) != 0) return Status::FromErrno(errno, "fsync", path_);
    return Status::Ok();
  }

  Status Close() override {
    if (fd_ < 0) return Status::Ok();
    int rc = ::close(fd_);
    // Cleared whatever close returned, because Linux frees the descriptor even when it reports an
    // error. A second Close then returns Ok and touches nothing.
    fd_ = -1;
    if (rc != 0) return Status::FromErrno(errno, "close", path_);
    return Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFs final : public FileSystem {
 public:
  Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>* file) override {
    // O_EXCL fails with EEXIST on any existing entry, a dangling link included, so nothing is
    // truncated or written through a link.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Status::FromErrno(errno, "create", path);
    *file = std::make_unique<PosixWritableFile>(fd, path);
    return Status::Ok();
  }

  Status ReadFile(const std::string& path, Links links, std::string* content) override {
    // O_NONBLOCK: a FIFO planted under the name must not hang the reader.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::kRefuse ? O_NOFOLLOW : 0);
    // With O_NOFOLLOW a link in the last part of the path fails here with ELOOP; links among the
    // parent folders are still followed.
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return Status::FromErrno(errno, "open", path);
    struct stat st;
    // Asking the open descriptor, not the path, checks the same object that is read below, even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
      // Built before close, which may overwrite errno.
      Status failed = Status::FromErrno(errno, "stat", path);
      ::close(fd);
      return failed;
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return Status::Refused("not a file", path);
    }
    // Collected locally so that a read failing halfway leaves the caller's string as it was.
    std::string out;
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        Status failed = Status::FromErrno(errno, "read", path);
        ::close(fd);
        return failed;
      }
      if (n == 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    *content = std::move(out);
    return Status::Ok();
  }

  Status ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return Status::FromErrno(errno, "opendir", path);
    std::vector<DirEntry> out;
    while (dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      // d_type saves a stat per entry, but some file systems only give DT_UNKNOWN. The fallback
      // does not follow links, so a link is not regular either way, and neither is an entry that
      // cannot be examined.
      bool regular = e->d_type == DT_REG;
      if (e->d_type == DT_UNKNOWN) {
        struct stat st;
        regular = ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISREG(st.st_mode);
      }
      out.push_back({std::move(name), regular});
    }
    ::closedir(dir);
    *entries = std::move(out);
    return Status::Ok();
  }

  Status Inspect(const std::string& path, FileKind* kind) override {
    struct stat st;
    // A missing path is an answer, not an error: ENOENT gives kMissing with Ok, while other
    // errors, such as EACCES, are returned.
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return Status::FromErrno(errno, "lstat", path);
      *kind = FileKind::kMissing;
    } else if (S_ISREG(st.st_mode)) {
      *kind = FileKind::kRegular;
    } else if (S_ISDIR(st.st_mode)) {
      *kind = FileKind::kDirectory;
    } else if (S_ISLNK(st.st_mode)) {
      *kind = FileKind::kLink;
    } else {
      *kind = FileKind::kOther;
    }
    return Status::Ok();
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (std::rename(from.c_str(), to.c_str()) != 0) return Status::FromErrno(errno, "rename", from);
    return Status::Ok();
  }

  Status Remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return Status::FromErrno(errno, "unlink", path);
    return Status::Ok();
  }

  Status CreateDirs(const std::string& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    std::error_code probe;
    // Success is judged by whether a folder is there now, so one that existed or was made by
    // another process meanwhile is fine. If ec is clear and there is still no folder, ENOTDIR is
    // reported.
    if (std::filesystem::is_directory(path, probe)) return Status::Ok();
    return Status::FromErrno(ec ? ec.value() : ENOTDIR, "mkdir", path);
  }

  Status SyncDir(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Status::FromErrno(errno, "open", path);
    int rc = ::fsync(fd);
    // Saved before close can change errno. It means something only when rc is not 0, which is why
    // rc is tested first below.
    int err = errno;
    ::close(fd);
    // Some file systems (FUSE mounts, a few network ones) cannot sync a
    // folder at all; the rename is as durable there as it will ever be.
    if (rc == 0 || err == EINVAL || err == ENOTSUP || err == ENOSYS) return Status::Ok();
    return Status::FromErrno(err, "fsync", path);
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  // Never deleted, so the reference stays valid for code that runs while the process exits.
  static auto* fs = new PosixFs;
  return *fs;
}

}  // namespace zav::core
