// Test fixtures for the printer layer: a private CUPS daemon with its own
// configuration, socket and spool folder, and a fake network printer that a
// raw queue's socket:// device prints to.
//
// PrivateCupsd points this process's CUPS clients at the daemon (and keeps
// their lpoptions in its folder) until it is destroyed. One at a time.
// libcups reads these settings once per thread, so talk to the daemon from
// threads started after it, as the bridge's request threads are.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zav::platform::testing {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // Empty once the daemon answers; otherwise why it did not start.
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] const std::string& dir() const { return dir_; }
  [[nodiscard]] std::string AdminLog() const { return dir_ + "/admin.log"; }

  // `lpadmin -p name -E -v device_uri -m raw`. Admin output goes to AdminLog().
  [[nodiscard]] bool AddRawQueue(const std::string& name, const std::string& device_uri) const;
  [[nodiscard]] bool RemoveQueue(const std::string& name) const;
  // `cupsreject name`: the queue refuses new jobs.
  [[nodiscard]] bool RejectJobs(const std::string& name) const;
  // Jobs of the queue in any state, finished ones included.
  int JobCount(const std::string& name);

 private:
  std::string Start();

  std::string dir_;
  pid_t pid_ = -1;
  std::string error_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

// Listens on 127.0.0.1 and keeps the bytes of each connection as one job.
class RawPrinterPort {
 public:
  RawPrinterPort();
  ~RawPrinterPort();

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string DeviceUri() const {
    return "socket://127.0.0.1:" + std::to_string(port_);
  }
  // The next job received in full; nullopt when none arrives within a minute.
  std::optional<std::string> WaitForJob();
  size_t JobsReceived();

 private:
  void AcceptLoop();

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> jobs_;
  size_t taken_ = 0;
};

}  // namespace zav::platform::testing
