/*
 * Builds the message a failed Status carries and logs it. FromErrno() puts the step before the
 * path and adds the system's text, while Refused() starts with the path.
 */
#include "core/status.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace zav::core {

Status Status::FromErrno(int err, std::string_view what, std::string_view path) {
  // The C library's own text for `err`, safe from any thread.
  std::string text = std::generic_category().message(err);
  std::string message(what);
  message += ' ';
  message += path;
  message += ": ";
  message += text;
  // A failure reported with errno 0 gets EIO, because code 0 would make it look like a refusal.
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
