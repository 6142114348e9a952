#include "core/update_installer.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "core/fs.h"
#include "core/sha256.h"
#include "core/update_file.h"
#include "core/update_signature.h"

namespace zav::core {

namespace {

// Writes the body to the installer file, hashing it and reporting whole
// percentages as they change. 100 is kept back: it means "complete and good"
// and is only said once the file has been checked.
class InstallerSink final : public FetchSink {
 public:
  InstallerSink(InstallerFile& file, std::string path, std::function<void(int)> progress)
      : file_(file), path_(std::move(path)), progress_(std::move(progress)) {}

  bool Begin(uint64_t length) override {
    length_ = length;
    return file_.Create(path_);
  }

  bool Data(std::string_view bytes) override {
    if (!file_.Write(bytes)) return false;
    sha_.Update(bytes);
    received_ += bytes.size();
    if (length_ > 0) {
      int percent = static_cast<int>(received_ * 100 / length_);
      if (percent < 100 && percent != last_) {
        last_ = percent;
        progress_(percent);
      }
    }
    return true;
  }

  [[nodiscard]] uint64_t length() const { return length_; }
  [[nodiscard]] uint64_t received() const { return received_; }
  std::string DigestHex() { return sha_.FinishHex(); }

 private:
  InstallerFile& file_;
  const std::string path_;
  std::function<void(int)> progress_;
  Sha256 sha_;
  uint64_t length_ = 0;
  uint64_t received_ = 0;
  int last_ = -1;
};

}  // namespace

UpdateInstaller::UpdateInstaller(platform::Platform& platform, UpdateLimits limits)
    : platform_(platform), limits_(limits) {}

UpdateInstaller::~UpdateInstaller() {
  std::thread running;
  {
    std::lock_guard lock(mu_);
    cancel_ = true;
    running = std::move(thread_);
  }
  cv_.notify_all();
  if (!running.joinable()) return;
  // Quit() may end the program from the download thread itself.
  if (running.get_id() == std::this_thread::get_id()) {
    running.detach();
  } else {
    running.join();
  }
}

std::string UpdateInstaller::InstallerPath() {
  std::string dir = PrivateUpdateDir(platform_.TempDir());
  return dir.empty() ? "" : JoinPath(dir, platform_.UpdateFileName());
}

void UpdateInstaller::Fail(const std::string& message) {
  platform_.CallPage("zavUpdFail", nlohmann::json(message).dump());
}

void UpdateInstaller::Progress(int percent) {
  platform_.CallPage("zavUpdProgress", std::to_string(percent));
}

void UpdateInstaller::FreeSlot() {
  // Free the slot before the page hears the outcome, so that an instant
  // "Try Again" is not taken for a second download.
  std::lock_guard lock(mu_);
  busy_ = false;
}

void UpdateInstaller::Start(const std::string& url, const std::string& sha256,
                            const std::string& signature) {
  Expected expected{NormalizeSha256Hex(sha256), signature};
  if (expected.sha256.empty()) {
    Fail(kUpdateDownloadFailed);
    return;
  }
  if (!IsUpdateSignatureText(signature)) {
    Fail(kUpdateNotVerified);
    return;
  }
  std::lock_guard lock(mu_);
  if (busy_ || cancel_) return;
  // The previous thread has freed the slot and is ending.
  if (thread_.joinable()) thread_.join();
  busy_ = true;
  thread_ = std::thread(&UpdateInstaller::Run, this, url, std::move(expected));
}

void UpdateInstaller::Run(const std::string& url, const Expected& expected) {
  std::string path = InstallerPath();
  Outcome outcome = path.empty() ? Outcome::kDownloadFailed : Download(url, expected, path);
  switch (outcome) {
    case Outcome::kCancelled:
      FreeSlot();
      return;
    case Outcome::kDownloadFailed:
      FreeSlot();
      Fail(kUpdateDownloadFailed);
      return;
    case Outcome::kNotVerified:
      FreeSlot();
      Fail(kUpdateNotVerified);
      return;
    case Outcome::kStartFailed:
      FreeSlot();
      Fail("Could not start the installer. Open " + platform_.UpdateFileName() +
           " from your temp folder.");
      return;
    case Outcome::kStarted:
      break;
  }
  // Give the installer a moment to start before we let go of our files.
  std::unique_lock lock(mu_);
  if (cv_.wait_for(lock, limits_.quit_delay, [this] { return cancel_.load(); })) return;
  lock.unlock();
  platform_.Quit(0);
}

UpdateInstaller::Outcome UpdateInstaller::Download(const std::string& url, const Expected& expected,
                                                   const std::string& path) {
  InstallerFile file;
  InstallerSink sink(file, path, [this](int percent) { Progress(percent); });
  // Whatever an earlier attempt left must not be started by mistake. A
  // failed remove is caught by Create(), which removes it again or fails.
  RemoveInstallerFile(path);
  FetchResult result = HttpGet(url, limits_.fetch, sink, cancel_);
  bool good = result == FetchResult::kOk && file.is_open() &&
              (sink.length() == 0 || sink.received() == sink.length()) &&
              file.Size() >= limits_.min_size && sink.DigestHex() == expected.sha256;
  if (!good) {
    // Cut short, refused or not what the manifest promised: leave nothing
    // that could be opened, whatever its size.
    if (file.is_open()) file.Close(/*executable=*/false);
    RemoveInstallerFile(path);
    return result == FetchResult::kCancelled ? Outcome::kCancelled : Outcome::kDownloadFailed;
  }
  if (!file.Close(/*executable=*/true)) {
    RemoveInstallerFile(path);
    return Outcome::kDownloadFailed;
  }

  // The signature is checked on the file as it now lies on disk, the very
  // bytes the installer will read.
  std::optional<std::string> written = ReadInstallerFile(path);
  if (!written || !IsSignedUpdate(*written, expected.signature)) {
    RemoveInstallerFile(path);
    return Outcome::kNotVerified;
  }

  Progress(100);
  if (!platform_.StartInstaller(path)) return Outcome::kStartFailed;
  return Outcome::kStarted;
}

}  // namespace zav::core
