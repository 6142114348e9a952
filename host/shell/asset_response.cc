#include "shell/asset_response.h"

#include <optional>

#include "assets/asset_table.h"

namespace zav::shell {

const std::string& DocumentScriptHashes() {
  static const std::string hashes = [] {
    const assets::Asset* asset = assets::FindAsset(kScriptHashesAsset);
    std::optional<std::string> text = asset ? assets::Decompress(*asset) : std::nullopt;
    return text.value_or("");
  }();
  return hashes;
}

AssetResponse ServeAsset(std::string_view path, const std::string& bridge_base) {
  AssetResponse r;
  const assets::Asset* asset = assets::FindAsset(path);
  if (!asset || std::string_view(asset->path) == kScriptHashesAsset) return r;
  auto body = assets::Decompress(*asset);
  if (!body) {
    r.status = 500;
    return r;
  }
  if (std::string_view(asset->path) == "/zav-bridge.js") {
    size_t at = body->find(kBridgeBasePlaceholder);
    if (at != std::string::npos) body->replace(at, kBridgeBasePlaceholder.size(), bridge_base);
    r.carries_token = true;
  }
  r.is_document = std::string_view(asset->path) == "/index.html";
  r.status = 200;
  r.content_type = asset->content_type;
  r.body = std::move(*body);
  return r;
}

}  // namespace zav::shell
