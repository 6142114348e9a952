// The bridge routes that reach devices and the outside world: the printer
// list and choice, raw printing, external links and the installer update.
//
// Thread rules: Handle() may run on many bridge worker threads at once and
// blocks while CUPS or the configuration file is used; never call it on the
// UI thread. The destructor stops a running update download.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/config_store.h"
#include "platform/platform.h"

namespace zav::core {

class UpdateInstaller;

inline constexpr char kRawJobName[] = "ZAV Receipt";

// What the page hears where updates cannot be installed (browser mode).
inline constexpr char kNoInstallerHere[] =
    "Updates cannot be installed from the browser. Install the new version of ZAV POS on "
    "this computer, then open it again.";

// An installer URL the host may download: https only; plain http only to
// this machine, and only when a test allows it.
bool IsUpdateUrl(std::string_view url, bool allow_loopback_http);

class DeviceRoutes {
 public:
  DeviceRoutes(platform::Platform& platform, ConfigStore& config);
  ~DeviceRoutes();
  DeviceRoutes(const DeviceRoutes&) = delete;
  DeviceRoutes& operator=(const DeviceRoutes&) = delete;

  // True when `route` is one of printers, printCfg, setPrinter, prepPrint,
  // rawPrint, openExternal, installUpdate, setConnectOrigin; *reply then
  // holds the reply text.
  // installUpdate takes `h`, the installer's SHA-256 in hex, and `s`, its
  // Ed25519 signature in base64, beside `u`; a
  // `u` that IsUpdateUrl refuses is answered "false" before any download.
  // setConnectOrigin keeps `o` as the origin the page may reach for the
  // purpose `p` ("cloud", "updates"; an empty `o` forgets it); the page
  // reloads to take it in.
  // prepPrint takes, beside `f`, the page of the coming window print: `w`,
  // `h` (paper after orientation) and `t`, `r`, `b`, `l` (margins) in mm;
  // unless all six are present and sane, that print uses the default page.
  bool Handle(std::string_view route, std::string_view query, std::string_view body,
              std::string* reply);

 private:
  std::string Printers();
  std::string PrintCfg();
  std::string SetPrinter(std::string_view query);
  std::string PrepPrint(std::string_view query);
  std::string RawPrint(std::string_view body);
  std::string OpenExternal(std::string_view query);
  std::string InstallUpdate(std::string_view query);
  std::string SetConnectOrigin(std::string_view query);

  platform::Platform& platform_;
  ConfigStore& config_;
  std::unique_ptr<UpdateInstaller> updates_;
};

}  // namespace zav::core
