#include "shell/content_policy.h"

#include <algorithm>

#include "shell/asset_response.h"

namespace zav::shell {

bool IsHttpsOrigin(std::string_view origin) {
  constexpr std::string_view kScheme = "https://";
  if (!origin.starts_with(kScheme)) return false;
  std::string_view rest = origin.substr(kScheme.size());
  size_t colon = rest.find(':');
  std::string_view host = rest.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-';
    if (!ok) return false;
  }
  if (colon == std::string_view::npos) return true;
  std::string_view port = rest.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  return std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> OutsideConnectOrigins(core::ConfigStore& config) {
  std::vector<std::string> out;
  nlohmann::json cfg = config.Read();
  auto it = cfg.find("connectOrigins");
  if (it == cfg.end() || !it->is_array()) return out;
  for (const nlohmann::json& v : *it) {
    if (v.is_string() && IsHttpsOrigin(v.get<std::string>())) out.push_back(v.get<std::string>());
  }
  return out;
}

std::string ContentPolicy(std::string_view script_hashes, std::string_view bridge_origin,
                          const std::vector<std::string>& outside) {
  std::string connect = "'self'";
  if (!bridge_origin.empty()) connect += " " + std::string(bridge_origin);
  for (const std::string& o : outside) connect += " " + o;
  // Only whole scripts are hashed: the markup has no handler attributes, so
  // none is allowed ('unsafe-hashes' would let one whose text matched run).
  std::string script = "'self'";
  if (!script_hashes.empty()) script += " " + std::string(script_hashes);
  // Styles stay open to inline rules and style attributes, which the
  // markup uses throughout; images and frames take the data:/blob: URLs
  // that the receipt, QR and print paths make.
  return "default-src 'self'; script-src " + script + "; connect-src " + connect +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:;"
         " frame-src 'self' blob:; media-src 'self' blob: mediastream:; object-src 'none';"
         " base-uri 'self'; form-action 'self'; frame-ancestors 'none'";
}

std::string IndexContentPolicy(core::ConfigStore& config, std::string_view bridge_origin) {
  return ContentPolicy(DocumentScriptHashes(), bridge_origin, OutsideConnectOrigins(config));
}

}  // namespace zav::shell
