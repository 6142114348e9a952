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

struct SingleInstance::System {
  std::string lock_path;
  std::string sock_path;
  int lock_fd = -1;
  int listen_fd = -1;
  unsigned watch_id = 0;
  std::function<void()> on_activate;

  static int OnConnection(int fd, unsigned condition, void* data);
};

std::string PrivateRuntimeDir() {
  const char* xdg = g_getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && PrivateDir(xdg)) return xdg;
  std::string own = std::string(g_get_tmp_dir()) + "/zav-pos-" + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  if (PrivateDir(own)) return own;
  return "";
}

SingleInstance::SingleInstance(const std::string& app_id) : system_(std::make_unique<System>()) {
  std::string dir = PrivateRuntimeDir();
  if (dir.empty()) {
    primary_ = true;  // nowhere safe to coordinate: behave as the only one
    return;
  }
  System& s = *system_;
  s.lock_path = dir + "/" + app_id + ".lock";
  s.sock_path = dir + "/" + app_id + ".sock";
  s.lock_fd = open(s.lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (s.lock_fd < 0 || flock(s.lock_fd, LOCK_EX | LOCK_NB) == 0) {
    primary_ = true;
    return;
  }
  // Another instance holds the lock: ask it to come to the front.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr;
  if (fd >= 0 && FillAddress(s.sock_path, &addr) &&
      connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const char msg[] = "activate\n";
    // The running window may close its end first; that must not kill us.
    (void)!send(fd, msg, sizeof msg - 1, MSG_NOSIGNAL);
  }
  if (fd >= 0) close(fd);
}

SingleInstance::~SingleInstance() {
  System& s = *system_;
  if (s.watch_id) g_source_remove(s.watch_id);
  if (s.listen_fd >= 0) {
    close(s.listen_fd);
    unlink(s.sock_path.c_str());
  }
  if (s.lock_fd >= 0) close(s.lock_fd);
}

void SingleInstance::Listen(std::function<void()> on_activate) {
  System& s = *system_;
  if (!primary_ || s.sock_path.empty()) return;
  s.on_activate = std::move(on_activate);
  unlink(s.sock_path.c_str());  // a stale socket of a crashed run; we hold the lock
  s.listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un addr;
  if (s.listen_fd < 0 || !FillAddress(s.sock_path, &addr) ||
      bind(s.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(s.listen_fd, 4) != 0) {
    return;
  }
  chmod(s.sock_path.c_str(), 0600);
  s.watch_id = g_unix_fd_add(s.listen_fd, G_IO_IN,
                             reinterpret_cast<GUnixFDSourceFunc>(&System::OnConnection), &s);
}

int SingleInstance::System::OnConnection(int fd, unsigned /*condition*/, void* data) {
  auto* self = static_cast<System*>(data);
  int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (c >= 0) {
    // Only a process of this user can reach the 0700 folder; the message
    // itself carries nothing we use.
    close(c);
    if (self->on_activate) self->on_activate();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace zav::shell
