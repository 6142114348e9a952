#include "shell/access.h"

#include <cstdio>
#include <string>

#include "platform/random.h"

namespace zav::shell {

namespace {

bool IsAppOrigin(std::string_view o, std::string_view app, std::string_view alt) {
  return o == app || (!alt.empty() && o == alt);
}

// "scheme://host[:port]" of an absolute URL; empty when it has none.
std::string_view OriginOf(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return {};
  size_t end = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, end);
}

}  // namespace

bool OriginAllowed(const char* origin, std::string_view app_origin, std::string_view alt_origin) {
  if (!origin) return true;
  return IsAppOrigin(origin, app_origin, alt_origin);
}

bool OwnPageRequest(const RequestSource& source, std::string_view app_origin,
                    std::string_view alt_origin) {
  if (source.sec_fetch_site && std::string_view(source.sec_fetch_site) != "same-origin") {
    return false;
  }
  if (source.origin && !IsAppOrigin(source.origin, app_origin, alt_origin)) return false;
  if (source.referer && !IsAppOrigin(OriginOf(source.referer), app_origin, alt_origin)) {
    return false;
  }
  return true;
}

bool BrowserBridgeCallAllowed(std::string_view method, const RequestSource& source,
                              std::string_view app_origin, std::string_view alt_origin) {
  if (method != "POST" || !source.origin) return false;
  return OwnPageRequest(source, app_origin, alt_origin);
}

bool HostAllowed(const char* host, int port) {
  if (!host) return false;
  std::string p = ":" + std::to_string(port);
  std::string_view h(host);
  return h == "127.0.0.1" + p || h == "localhost" + p;
}

std::string NewLaunchToken() {
  unsigned char raw[24];
  if (!platform::FillRandom(raw, sizeof raw)) return "";
  std::string hex;
  char buf[3];
  for (unsigned char c : raw) {
    (void)std::snprintf(buf, sizeof buf, "%02x", c);
    hex += buf;
  }
  return hex;
}

bool TokenEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool SplitBridgePath(std::string_view path, std::string_view* token, std::string_view* route) {
  if (path.substr(0, kServeBridgePrefix.size()) != kServeBridgePrefix) return false;
  std::string_view rest = path.substr(kServeBridgePrefix.size());
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    *token = rest;
    *route = "/";
  } else {
    *token = rest.substr(0, slash);
    *route = rest.substr(slash);
  }
  return true;
}

}  // namespace zav::shell
