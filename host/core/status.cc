#include "core/status.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zav::core {

Status Status::FromErrno(int err, std::string_view what, std::string_view path) {
  // strerror_r's GNU form returns the text, which may not be `buf`.
  char buf[128];
  const char* text = strerror_r(err, buf, sizeof buf);
  std::string message(what);
  message += ' ';
  message += path;
  message += ": ";
  message += text;
  return {err == 0 ? EIO : err, std::move(message)};
}

Status Status::Refused(std::string_view why, std::string_view path) {
  std::string message(path);
  if (!message.empty()) message += ": ";
  message += why;
  return {0, std::move(message)};
}

bool LogFailure(std::string_view what, const Status& status) {
  if (status.ok()) return true;
  std::string text = status.ToString();
  (void)std::fprintf(stderr, "zav-pos: %.*s failed: %s\n", static_cast<int>(what.size()),
                     what.data(), text.c_str());
  return false;
}

bool Status::IsNotFound() const { return code_ == ENOENT; }

}  // namespace zav::core
