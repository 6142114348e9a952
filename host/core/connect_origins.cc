/*
 * Judges which outside origins are acceptable and stores them as a map from purpose to origin,
 * with a flat list derived from it. A change edits the map and rebuilds the list within one
 * configuration update, so the two stay in step. Reading uses the list alone and filters it again,
 * because the file can also be changed by other means.
 */
#include "core/connect_origins.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zav::core {

namespace {

constexpr char kListKey[] = "connectOrigins";
constexpr char kByPurposeKey[] = "connectOriginsFor";

bool IsPort(std::string_view port) {
  return !port.empty() && port.size() <= 5 &&
         std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsHttpsOrigin(std::string_view origin) {
  constexpr std::string_view kScheme = "https://";
  if (!origin.starts_with(kScheme)) return false;
  std::string_view rest = origin.substr(kScheme.size());
  size_t colon = rest.find(':');
  // Without a colon this takes the whole rest. "a.example:8443" splits into "a.example" and
  // "8443", and a slash, space, semicolon or star is refused in either part, so an accepted origin
  // cannot carry further policy text.
  std::string_view host = rest.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-';
    if (!ok) return false;
  }
  return colon == std::string_view::npos || IsPort(rest.substr(colon + 1));
}

bool IsConnectOrigin(std::string_view origin, bool allow_loopback) {
  constexpr std::string_view kLoopback = "http://127.0.0.1:";
  if (IsHttpsOrigin(origin)) return true;
  return allow_loopback && origin.starts_with(kLoopback) && IsPort(origin.substr(kLoopback.size()));
}

bool IsConnectPurpose(std::string_view purpose) {
  return purpose == "cloud" || purpose == "updates";
}

Status SetConnectOrigin(ConfigStore& config, const std::string& purpose,
                        const std::string& origin) {
  return config.Update([&](nlohmann::json& cfg) {
    // Indexing creates a null entry when the key is absent. The next line turns that, or a value
    // of the wrong type, into an empty map.
    nlohmann::json& by = cfg[kByPurposeKey];
    if (!by.is_object()) by = nlohmann::json::object();
    if (origin.empty()) {
      by.erase(purpose);
    } else {
      by[purpose] = origin;
    }
    std::vector<std::string> list;
    for (const auto& [key, value] : by.items()) {
      if (!value.is_string()) continue;
      std::string o = value.get<std::string>();
      // Two purposes may share an origin, which is then listed once. As the list is rebuilt from
      // the map, it stays until the last purpose using it is removed.
      if (std::ranges::find(list, o) == list.end()) list.push_back(o);
    }
    cfg[kListKey] = list;
  });
}

std::vector<std::string> ConnectOrigins(ConfigStore& config, bool allow_loopback) {
  std::vector<std::string> out;
  nlohmann::json cfg = config.Read();
  auto it = cfg.find(kListKey);
  if (it == cfg.end() || !it->is_array()) return out;
  for (const nlohmann::json& v : *it) {
    if (v.is_string() && IsConnectOrigin(v.get<std::string>(), allow_loopback)) {
      out.push_back(v.get<std::string>());
    }
  }
  return out;
}

}  // namespace zav::core
