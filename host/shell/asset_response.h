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
};

AssetResponse ServeAsset(std::string_view path, const std::string& bridge_base);

// The placeholder in the bridge script that stands for its base address.
inline constexpr std::string_view kBridgeBasePlaceholder = "__ZAV_BRIDGE_BASE__";

}  // namespace zav::shell
