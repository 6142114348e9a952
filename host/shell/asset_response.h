// Answers a request on the application's origin from the asset table. The
// bridge script gets the bridge address of the current mode written in.
#pragma once

#include <string>
#include <string_view>

namespace zav::shell {

struct AssetResponse {
  int status = 404;
  std::string content_type;
  std::string body;
  bool carries_token = false;  // the bridge script, with its address written in
  bool is_document = false;    // the index document: it gets the content policy
};

AssetResponse ServeAsset(std::string_view path, const std::string& bridge_base);

// The build's list of script hashes for the content policy; an asset of the
// table but never served.
inline constexpr std::string_view kScriptHashesAsset = "/script-hashes.txt";

// The hash sources ('sha256-…') of the index document's inline script and
// markup handlers, as the build listed them.
const std::string& DocumentScriptHashes();

// The placeholder in the bridge script that stands for its base address.
inline constexpr std::string_view kBridgeBasePlaceholder = "__ZAV_BRIDGE_BASE__";

}  // namespace zav::shell
