#include "core/safe_name.h"

namespace zav::core {

bool IsSafeName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  // A NUL would end the name early at the system call, so it cannot be plain.
  if (name.find('\0') != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

bool IsDatedJsonName(std::string_view name, std::string_view prefix) {
  constexpr std::string_view kShape = "dddd-dd-dd.json";
  if (!name.starts_with(prefix) || name.size() != prefix.size() + kShape.size()) return false;
  std::string_view rest = name.substr(prefix.size());
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = rest[i] >= '0' && rest[i] <= '9';
    if (kShape[i] == 'd' ? !digit : rest[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace zav::core
