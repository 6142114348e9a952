// The asset table as the Windows build makes it (zav_embed --store): the
// bytes as they are, since Debian has no brotli decoder for mingw-w64.
#include "assets/asset_table.h"

namespace zav::assets {

std::optional<std::string> Decompress(const Asset& asset) {
  if (asset.size != asset.raw_size) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(asset.data), asset.size);
}

}  // namespace zav::assets
