#include "core/safe_name.h"

namespace zav::core {

bool IsSafeName(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;
  // A NUL would end the name early at the system call, so it cannot be plain.
  if (name.find('\0') != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

}  // namespace zav::core
