// One running window per user: the first start holds a lock file and listens
// on a Unix socket in the user's private runtime folder; a later start finds
// the lock taken, pokes the socket and ends.
//
// Thread rules: construct and use on the UI thread. The activation callback
// runs on the UI thread's main context.
#pragma once

#include <functional>
#include <string>

namespace zav::shell {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& app_id);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is the first instance. When false, the running
  // one has been asked to show its window.
  [[nodiscard]] bool IsPrimary() const { return primary_; }

  // Starts listening for later starts (primary only).
  void Listen(std::function<void()> on_activate);

 private:
  std::string dir_;
  std::string lock_path_;
  std::string sock_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned watch_id_ = 0;
  bool primary_ = false;
  std::function<void()> on_activate_;

  static int OnConnection(int fd, unsigned condition, void* data);
};

// The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder
// owned by this user with mode 0700, else a 0700 folder of our own in /tmp.
std::string PrivateRuntimeDir();

}  // namespace zav::shell
