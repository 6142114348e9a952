#include "shell/access.h"

#include <sys/random.h>

#include <cstdio>
#include <string>

namespace zav::shell {

bool OriginAllowed(const char* origin, std::string_view app_origin, std::string_view alt_origin) {
  if (!origin) return true;
  std::string_view o(origin);
  return o == app_origin || (!alt_origin.empty() && o == alt_origin);
}

bool HostAllowed(const char* host, int port) {
  if (!host) return false;
  std::string p = ":" + std::to_string(port);
  std::string_view h(host);
  return h == "127.0.0.1" + p || h == "localhost" + p;
}

std::string NewLaunchToken() {
  unsigned char raw[24];
  size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
    if (n <= 0) return "";
    got += static_cast<size_t>(n);
  }
  std::string hex;
  char buf[3];
  for (unsigned char c : raw) {
    std::snprintf(buf, sizeof buf, "%02x", c);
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
