#include "core/device_routes.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "core/arg_decode.h"
#include "core/base64.h"
#include "core/connect_origins.h"
#include "core/external_url.h"
#include "core/update_installer.h"
#include "core/utf8.h"

namespace zav::core {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Bounds of a page the host passes on: anything outside is a broken request,
// and printing on the default page is the better outcome.
constexpr double kMinPaperMm = 20;
constexpr double kMaxPaperMm = 2000;
constexpr double kMaxMarginMm = 200;
constexpr double kMinPrintableMm = 10;

// A plain decimal number, nothing before or after it.
std::optional<double> Number(std::string_view query, char key) {
  std::string text = DecodeArg(query, key);
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The page of the coming print when `w`, `h` (paper after orientation) and
// `t`, `r`, `b`, `l` (margins), all in mm, are present and make sense.
std::optional<platform::PageSetup> RequestedPage(std::string_view query) {
  std::optional<double> w = Number(query, 'w');
  std::optional<double> h = Number(query, 'h');
  std::optional<double> t = Number(query, 't');
  std::optional<double> r = Number(query, 'r');
  std::optional<double> b = Number(query, 'b');
  std::optional<double> l = Number(query, 'l');
  if (!w || !h || !t || !r || !b || !l) return std::nullopt;
  platform::PageSetup page{*w, *h, *t, *r, *b, *l};
  auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
  if (!within(page.width_mm, kMinPaperMm, kMaxPaperMm) ||
      !within(page.height_mm, kMinPaperMm, kMaxPaperMm)) {
    return std::nullopt;
  }
  for (double margin : {page.top_mm, page.right_mm, page.bottom_mm, page.left_mm}) {
    if (!within(margin, 0, kMaxMarginMm)) return std::nullopt;
  }
  if (page.width_mm - page.left_mm - page.right_mm < kMinPrintableMm ||
      page.height_mm - page.top_mm - page.bottom_mm < kMinPrintableMm) {
    return std::nullopt;
  }
  return page;
}

}  // namespace

bool IsUpdateUrl(std::string_view url, bool allow_loopback_http) {
  // Something after the scheme and host is needed: a bare prefix is no URL.
  auto has_rest = [&](std::string_view prefix) {
    return url.starts_with(prefix) && url.size() > prefix.size();
  };
  if (has_rest("https://")) return true;
  if (!allow_loopback_http) return false;
  return has_rest("http://127.0.0.1:") || url.starts_with("http://127.0.0.1/");
}

DeviceRoutes::DeviceRoutes(platform::Platform& platform, ConfigStore& config)
    : platform_(platform), config_(config), updates_(std::make_unique<UpdateInstaller>(platform)) {}

DeviceRoutes::~DeviceRoutes() = default;

bool DeviceRoutes::Handle(std::string_view route, std::string_view query, std::string_view body,
                          std::string* reply) {
  if (route == "printers") {
    *reply = Printers();
  } else if (route == "printCfg") {
    *reply = PrintCfg();
  } else if (route == "setPrinter") {
    *reply = SetPrinter(query);
  } else if (route == "prepPrint") {
    *reply = PrepPrint(query);
  } else if (route == "rawPrint") {
    *reply = RawPrint(body);
  } else if (route == "openExternal") {
    *reply = OpenExternal(query);
  } else if (route == "installUpdate") {
    *reply = InstallUpdate(query);
  } else if (route == "setConnectOrigin") {
    *reply = SetConnectOrigin(query);
  } else {
    return false;
  }
  return true;
}

std::string DeviceRoutes::Printers() {
  std::string text = ToValidUtf8(platform_.ListPrintersJson());
  std::string_view list = TrimAsciiSpace(text);
  if (list.starts_with(kBom)) list = TrimAsciiSpace(list.substr(kBom.size()));
  if (list.empty() || list.front() != '[') return "[]";
  return std::string(list);
}

std::string DeviceRoutes::PrintCfg() {
  PrinterChoice choice = config_.GetPrinterChoice();
  return choice.mode + "|" + choice.name;
}

std::string DeviceRoutes::SetPrinter(std::string_view query) {
  std::string name = DecodeArg(query, 'n');
  std::string mode = DecodeArg(query, 'm') == kRawPrintMode ? kRawPrintMode : kDriverPrintMode;
  bool stored = LogFailure("setPrinter", config_.Update([&](nlohmann::json& cfg) {
    cfg["printer"] = name;
    cfg["pmode"] = mode;
  }));
  // A choice that was not kept must not look saved to the page.
  if (!stored) return "false";
  if (mode != kRawPrintMode && !name.empty()) platform_.SetDefaultPrinter(name);
  return "true";
}

std::string DeviceRoutes::PrepPrint(std::string_view query) {
  bool force = DecodeArg(query, 'f') == "1";
  PrinterChoice choice = config_.GetPrinterChoice();
  if (!choice.name.empty() && !(choice.raw() && !force)) {
    platform_.SetDefaultPrinter(choice.name);
  }
  // The web view lays out a window print on the print system's page, not on
  // the page's CSS one, so the page tells it here; without a (usable) page
  // the next print takes the default and no earlier page lingers.
  platform_.SetNextPrintPage(RequestedPage(query));
  return "true";
}

std::string DeviceRoutes::RawPrint(std::string_view body) {
  // The printer is checked first, so a page without a printer learns that
  // rather than a complaint about its data.
  std::string printer = config_.GetText("printer");
  if (printer.empty()) return "err:No printer selected";
  std::optional<std::string> bytes = DecodeBase64(TrimAsciiSpace(body));
  if (!bytes) return "err:Invalid print data";
  platform::RawPrintResult result = platform_.RawPrint(printer, kRawJobName, *bytes);
  if (result.ok) return "true";
  return "err:" + result.error;
}

std::string DeviceRoutes::OpenExternal(std::string_view query) {
  std::string url = DecodeArg(query, 'u');
  if (IsExternalUrl(url)) platform_.OpenUri(url);
  return "true";
}

std::string DeviceRoutes::SetConnectOrigin(std::string_view query) {
  std::string purpose = DecodeArg(query, 'p');
  std::string origin = DecodeArg(query, 'o');
  if (!IsConnectPurpose(purpose)) return "false";
  bool loopback =
      purpose == "cloud" ? platform_.AllowsLoopbackCloud() : platform_.AllowsLoopbackUpdates();
  if (!origin.empty() && !IsConnectOrigin(origin, loopback)) {
    return "false";
  }
  bool stored = LogFailure("setConnectOrigin", core::SetConnectOrigin(config_, purpose, origin));
  return stored ? "true" : "false";
}

std::string DeviceRoutes::InstallUpdate(std::string_view query) {
  if (!platform_.CanInstallUpdates()) {
    platform_.CallPage("zavUpdFail", nlohmann::json(kNoInstallerHere).dump());
    return "false";
  }
  std::string url = DecodeArg(query, 'u');
  if (!IsUpdateUrl(url, platform_.AllowsLoopbackUpdates())) return "false";
  // `h` and `s`: the installer's SHA-256 and signature as the update
  // manifest names them.
  updates_->Start(url, DecodeArg(query, 'h'), DecodeArg(query, 's'));
  return "true";
}

}  // namespace zav::core
