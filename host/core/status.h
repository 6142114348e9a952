// The outcome of a file-system step, as a value: OK, or why it failed in the
// words the system gives (errno text) with the step and the path, so a route
// that reports only "false" can still log the cause.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace zav::core {

class [[nodiscard]] Status {
 public:
  Status() = default;  // OK
  static Status Ok() { return {}; }
  // `what` names the step ("write", "rename"), `path` the file it touched.
  static Status FromErrno(int err, std::string_view what, std::string_view path);
  // A refusal that no system call reported (a link where a file belongs).
  static Status Refused(std::string_view why, std::string_view path);

  [[nodiscard]] bool ok() const { return code_ == 0 && message_.empty(); }
  [[nodiscard]] bool IsNotFound() const;
  // The errno of a failed call; 0 when OK or refused without one.
  [[nodiscard]] int code() const { return code_; }
  // "OK", or e.g. "write /x/b.json.part: File too large".
  [[nodiscard]] std::string ToString() const { return ok() ? "OK" : message_; }

 private:
  Status(int code, std::string message) : code_(code), message_(std::move(message)) {}

  int code_ = 0;
  std::string message_;
};

// Writes why `what` (a route) failed to the host's log (stderr); nothing
// when `status` is OK. Returns whether it was OK.
bool LogFailure(std::string_view what, const Status& status);

}  // namespace zav::core
