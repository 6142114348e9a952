// The two ways the host runs: the desktop window, and browser mode serving
// the same application on 127.0.0.1. Each returns the process exit code.
#pragma once

#include <string>

namespace zav::shell {

struct DesktopOptions {
  // Only for tests: a Unix socket on which each line is a script to run in
  // the page, answered by one JSON line.
  std::string test_control;
};

int RunDesktop(const DesktopOptions& options);
int RunBrowserMode(int port);

}  // namespace zav::shell
