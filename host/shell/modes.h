// The two ways the host runs: the desktop window, and browser mode serving
// the same application on 127.0.0.1. Each returns the process exit code.
#pragma once

#include <string>

#include "core/identity.h"

namespace zav::shell {

struct DesktopOptions {
  // Only for tests: a Unix socket on which each line is a script to run in
  // the page, answered by one JSON line.
  std::string test_control;
  // Windows, where the desktop start serves the page to the browser: the
  // port it serves on (--port; 0: any free port).
  int port = identity::kDefaultServePort;
};

int RunDesktop(const DesktopOptions& options);
int RunBrowserMode(int port);

}  // namespace zav::shell
