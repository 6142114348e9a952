#include "shell/single_instance.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace zav::shell {

namespace {

bool PrivateDir(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 0077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size());
  return true;
}

}  // namespace

std::string PrivateRuntimeDir() {
  const char* xdg = g_getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && PrivateDir(xdg)) return xdg;
  std::string own = std::string(g_get_tmp_dir()) + "/zav-pos-" + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  if (PrivateDir(own)) return own;
  return "";
}

SingleInstance::SingleInstance(const std::string& app_id) {
  dir_ = PrivateRuntimeDir();
  if (dir_.empty()) {
    primary_ = true;  // nowhere safe to coordinate: behave as the only one
    return;
  }
  lock_path_ = dir_ + "/" + app_id + ".lock";
  sock_path_ = dir_ + "/" + app_id + ".sock";
  lock_fd_ = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) {
    primary_ = true;
    return;
  }
  // Another instance holds the lock: ask it to come to the front.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  if (fd >= 0 && FillAddress(sock_path_, &addr) &&
      connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const char msg[] = "activate\n";
    // The running window may close its end first; that must not kill us.
    (void)!send(fd, msg, sizeof msg - 1, MSG_NOSIGNAL);
  }
  if (fd >= 0) close(fd);
}

SingleInstance::~SingleInstance() {
  if (watch_id_) g_source_remove(watch_id_);
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    unlink(sock_path_.c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

void SingleInstance::Listen(std::function<void()> on_activate) {
  if (!primary_ || sock_path_.empty()) return;
  on_activate_ = std::move(on_activate);
  unlink(sock_path_.c_str());  // a stale socket of a crashed run; we hold the lock
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un addr;
  if (listen_fd_ < 0 || !FillAddress(sock_path_, &addr) ||
      bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listen_fd_, 4) != 0) {
    return;
  }
  chmod(sock_path_.c_str(), 0600);
  watch_id_ =
      g_unix_fd_add(listen_fd_, G_IO_IN,
                    reinterpret_cast<GUnixFDSourceFunc>(&SingleInstance::OnConnection), this);
}

int SingleInstance::OnConnection(int fd, unsigned /*condition*/, void* data) {
  auto* self = static_cast<SingleInstance*>(data);
  int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (c >= 0) {
    // Only a process of this user can reach the 0700 folder; the message
    // itself carries nothing we use.
    close(c);
    if (self->on_activate_) self->on_activate_();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace zav::shell
