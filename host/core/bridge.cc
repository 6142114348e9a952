#include "core/bridge.h"

namespace zav::core {

Bridge::Bridge(platform::Platform& platform) : platform_(platform) {}
Bridge::~Bridge() = default;

std::string Bridge::Handle(std::string_view path, std::string_view /*query*/,
                           std::string_view /*body*/) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path == "ping") return "ok";
  return "";
}

}  // namespace zav::core
