// zav-pos: the desktop window, or `--serve [--port N]` for browser mode.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/identity.h"
#include "shell/modes.h"

int main(int argc, char** argv) {
  bool serve = false;
  int port = zav::identity::kDefaultServePort;
  zav::shell::DesktopOptions desktop;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--serve") {
      serve = true;
    } else if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (a == "--test-control" && i + 1 < argc) {
      desktop.test_control = argv[++i];
    } else if (a == "--version") {
      std::printf("%s %s\n", zav::identity::kProductName, zav::identity::kVersion);
      return 0;
    }
    // Other arguments are ignored, as a second start's are.
  }
  int code = serve ? zav::shell::RunBrowserMode(port) : zav::shell::RunDesktop(desktop);
  if (code < 0) {
    std::fprintf(stderr, "%s\n", zav::identity::kFatalMessage);
    return 1;
  }
  return code;
}
