/*
 * Picks a content type by comparing the end of the path, case-sensitively, with the known
 * extensions; any other ending, such as ".txt", gives the generic binary type.
 */
#include "assets/asset_table.h"

namespace zav::assets {

const char* ContentTypeFor(std::string_view path) {
  auto ends = [&](std::string_view ext) {
    return path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext;
  };
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "text/javascript; charset=utf-8";
  if (ends(".css")) return "text/css; charset=utf-8";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".json")) return "application/json";
  return "application/octet-stream";
}

}  // namespace zav::assets
