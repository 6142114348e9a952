// One running program per user: the first start becomes the primary and
// listens; a later start finds it taken, asks the primary to show itself
// and ends. On Linux a lock file and a Unix socket in the user's private
// runtime folder (single_instance.cc); on Windows a per-user named mutex and
// named pipe (platform/windows/single_instance.cc).
//
// Thread rules: construct, listen and destroy on one thread. The activation
// callback runs on the UI thread's main context on Linux, and on a
// listening thread of its own on Windows.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zav::shell {

class SingleInstance {
 public:
  explicit SingleInstance(const std::string& app_id);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process is the first instance. When false, the running
  // one has been asked to show itself.
  [[nodiscard]] bool IsPrimary() const { return primary_; }

  // Starts listening for later starts (primary only).
  void Listen(std::function<void()> on_activate);

 private:
  // What the system keeps for it: the lock and the socket, or the mutex
  // and the pipe.
  struct System;
  std::unique_ptr<System> system_;
  bool primary_ = false;
};

// Linux: the user's private runtime folder: $XDG_RUNTIME_DIR when it is a
// folder owned by this user with mode 0700, else a 0700 folder of our own
// in /tmp.
std::string PrivateRuntimeDir();

}  // namespace zav::shell
