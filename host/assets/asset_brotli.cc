// The asset table as the Linux build makes it: brotli streams.
#include <brotli/decode.h>

#include "assets/asset_table.h"

namespace zav::assets {

std::optional<std::string> Decompress(const Asset& asset) {
  std::string out(asset.raw_size, '\0');
  size_t decoded = out.size();
  auto* dst = reinterpret_cast<uint8_t*>(out.data());
  if (BrotliDecoderDecompress(asset.size, asset.data, &decoded, dst) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != asset.raw_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace zav::assets
