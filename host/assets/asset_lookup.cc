/*
 * Maps a request path to one asset table entry by trying exact, case-sensitive keys in a fixed
 * order.
 */
#include <cstring>

#include "assets/asset_table.h"

namespace zav::assets {

namespace {

const Asset* Exact(std::string_view path) {
  for (const Asset& a : AllAssets()) {
    if (path == a.path) return &a;
  }
  return nullptr;
}

bool LastSegmentHasExtension(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

}  // namespace

const Asset* FindAsset(std::string_view path) {
  if (path.empty() || path == "/") return Exact("/index.html");
  if (const Asset* a = Exact(path)) return a;
  if (LastSegmentHasExtension(path)) return nullptr;
  std::string base(path);
  if (const Asset* a = Exact(base + ".html")) return a;
  // Drops one trailing slash so "/libs/" asks for "/libs/index.html"; base is never empty here,
  // because line one of the function handles that.
  if (base.back() == '/') base.pop_back();
  return Exact(base + "/index.html");
}

}  // namespace zav::assets
