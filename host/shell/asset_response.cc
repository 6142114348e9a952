#include "shell/asset_response.h"

#include "assets/asset_table.h"

namespace zav::shell {

AssetResponse ServeAsset(std::string_view path, const std::string& bridge_base) {
  AssetResponse r;
  const assets::Asset* asset = assets::FindAsset(path);
  if (!asset) return r;
  auto body = assets::Decompress(*asset);
  if (!body) {
    r.status = 500;
    return r;
  }
  if (std::string_view(asset->path) == "/zav-bridge.js") {
    size_t at = body->find(kBridgeBasePlaceholder);
    if (at != std::string::npos) body->replace(at, kBridgeBasePlaceholder.size(), bridge_base);
  }
  r.status = 200;
  r.content_type = asset->content_type;
  r.body = std::move(*body);
  return r;
}

}  // namespace zav::shell
