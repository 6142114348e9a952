#include "shell/content_policy.h"

#include "shell/asset_response.h"

namespace zav::shell {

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

std::string IndexContentPolicy(core::ConfigStore& config, std::string_view bridge_origin,
                               bool allow_loopback) {
  return ContentPolicy(DocumentScriptHashes(), bridge_origin,
                       core::ConnectOrigins(config, allow_loopback));
}

}  // namespace zav::shell
