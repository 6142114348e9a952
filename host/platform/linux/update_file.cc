/*
 * Keeps a downloaded installer where only the current user has access. PrivateUpdateDir supplies
 * the folder; an InstallerFile is then created, written and closed in it, with handle_ holding the
 * descriptor or kClosed.
 */
#include "core/update_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fs.h"

namespace zav::core {

std::string PrivateUpdateDir(const std::string& temp_dir) {
  std::string dir = JoinPath(temp_dir, "zav-update-" + std::to_string(geteuid()));
  // An existing folder is accepted for now; the checks below decide whether it is ours.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st;
  // lstat: a link planted under our name must not redirect the download.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return "";
  // Tightens an existing folder: 0755 & 077 is 055, not zero, so it is set to 0700.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return "";
  return dir;
}

void RemoveInstallerFile(const std::string& path) { (void)unlink(path.c_str()); }

std::optional<std::string> ReadInstallerFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return content;
}

InstallerFile::~InstallerFile() {
  if (handle_ != kClosed) close(static_cast<int>(handle_));
}

bool InstallerFile::Create(const std::string& path) {
  if (handle_ != kClosed) return false;
  // Clears a leftover, which O_EXCL would otherwise refuse. unlink removes a link itself, not its
  // target, and anything put there afterwards makes the open fail.
  unlink(path.c_str());
  handle_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  return handle_ != kClosed;
}

// Writes the file this object owns: not const in meaning.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool InstallerFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Returns -1 when closed or on error, so 0 means an empty file.
int64_t InstallerFile::Size() const {
  struct stat st;
  if (handle_ == kClosed || fstat(static_cast<int>(handle_), &st) != 0) return -1;
  return st.st_size;
}

// The execute bit is set last, through the descriptor. The file is closed even if that fails, and
// it must be closed before it is started, because Linux will not execute a file that is open for
// writing.
bool InstallerFile::Close(bool executable) {
  if (handle_ == kClosed) return false;
  bool ok = !executable || fchmod(static_cast<int>(handle_), 0700) == 0;
  if (close(static_cast<int>(handle_)) != 0) ok = false;
  handle_ = kClosed;
  return ok;
}

}  // namespace zav::core
