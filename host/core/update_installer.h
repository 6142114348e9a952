// Downloads a new installer on its own thread, checks it against the SHA-256
// its update manifest names and against the release signature, starts it
// and ends the program so that it can replace us. Progress and failure reach the page's
// zavUpdProgress and zavUpdFail through Platform::CallPage.
//
// Thread rules: Start() may be called from any thread. One download runs at
// a time. The destructor cancels a running download and waits for its thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/update_fetch.h"
#include "platform/platform.h"

namespace zav::core {

inline constexpr char kUpdateDownloadFailed[] =
    "Download failed. Check your internet and try again.";
inline constexpr char kUpdateNotVerified[] =
    "This update is not signed by ZAV POS, so it was not installed.";

struct UpdateLimits {
  FetchLimits fetch;
  int64_t min_size = 500000;  // anything smaller is an incomplete download
  std::chrono::milliseconds quit_delay{1200};
};

class UpdateInstaller {
 public:
  explicit UpdateInstaller(platform::Platform& platform, UpdateLimits limits = {});
  ~UpdateInstaller();
  UpdateInstaller(const UpdateInstaller&) = delete;
  UpdateInstaller& operator=(const UpdateInstaller&) = delete;

  // Begins downloading `url`. `sha256` is the installer's digest in hex and
  // `signature` its Ed25519 signature in base64; when either is missing or
  // malformed the page hears of the failure and nothing is fetched. Ignored
  // while another download runs: that one keeps reporting to the same page
  // dialog.
  void Start(const std::string& url, const std::string& sha256, const std::string& signature);

  // Where the installer is written; empty when the folder is unusable.
  std::string InstallerPath();

 private:
  enum class Outcome { kStarted, kDownloadFailed, kNotVerified, kStartFailed, kCancelled };
  struct Expected {
    std::string sha256;
    std::string signature;
  };

  void Run(const std::string& url, const Expected& expected);
  Outcome Download(const std::string& url, const Expected& expected, const std::string& path);
  void Fail(const std::string& message);
  void Progress(int percent);
  void FreeSlot();

  platform::Platform& platform_;
  const UpdateLimits limits_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
  bool busy_ = false;
  std::atomic<bool> cancel_{false};
};

}  // namespace zav::core
