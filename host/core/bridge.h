// The bridge protocol: route table and dispatch. Transport (custom scheme or
// browser-mode HTTP) and access checks (Origin, browser-mode token) live in
// the shell; this takes an admitted request and returns the reply text.
// Success and failure are told by the text alone; the status is always 200.
//
// Bodies: the largest the page sends is an rcPut of one 500-record recovery
// file or an export piece of 1 MiB characters; browser mode answers 413 to
// anything declared above 64 MiB (kMaxBridgeBody, shell/request_limits.h)
// before reading it, and the body reaches Handle() as the one copy held.
//
// Thread rules: Handle() blocks (a folder picker may be open) and may run on
// many worker threads at once; never call it on the UI thread.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/backup_folder.h"
#include "core/config_store.h"
#include "core/fs.h"
#include "core/recovery_store.h"
#include "platform/platform.h"

namespace zav::core {

class DeviceRoutes;

// Reply headers, in the order they are sent.
inline constexpr std::array<std::pair<const char*, const char*>, 4> kBridgeReplyHeaders = {{
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Allow-Methods", "POST, GET, OPTIONS"},
    {"Access-Control-Allow-Headers", "*"},
    {"Content-Type", "text/plain; charset=utf-8"},
}};

class Bridge {
 public:
  // The configuration lives in `platform.ConfigDir()`/com.zav.pos.desktop.
  explicit Bridge(platform::Platform& platform, FileSystem& fs = SystemFileSystem());
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // `path` is the request path ("/ping"), `query` the text after "?" (may be
  // empty), `body` the raw request body. A route that is not in the table
  // (names are case-sensitive) gets the empty text.
  std::string Handle(std::string_view path, std::string_view query, std::string_view body);

  // The one configuration store; the shell reads the printer choice from it.
  ConfigStore& config() { return config_; }

 private:
  ConfigStore config_;
  RecoveryStore store_;
  BackupFolder backups_;
  std::unique_ptr<DeviceRoutes> devices_;
};

}  // namespace zav::core
