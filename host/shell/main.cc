// zav-pos: the desktop window, or `--serve [--port N]` for browser mode.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/identity.h"
#include "shell/modes.h"

namespace {

// 0 to 65535 (0: any free port), digits only.
std::optional<int> ParsePort(std::string_view text) {
  // std::from_chars stops at the first character that does not fit, so "80x" is caught by
  // comparing `end`. An empty text or one too large for int sets `ec`; "70000" parses and fails
  // the range check.
  int port = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (ec != std::errc{} || end != text.data() + text.size() || port < 0 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

}  // namespace

// Arguments are handled in order, so --version ends the program as soon as it is reached, but a
// bad --port before it exits with 2 first. An option that lacks its value at the end of the line
// is ignored.
int main(int argc, char** argv) {
  bool serve = false;
  int port = zav::identity::kDefaultServePort;
  zav::shell::DesktopOptions desktop;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--serve") {
      serve = true;
    } else if (a == "--port" && i + 1 < argc) {
      std::optional<int> parsed = ParsePort(argv[++i]);
      if (!parsed) {
        (void)std::fprintf(stderr, "zav-pos: --port takes a number from 0 to 65535\n");
        return 2;
      }
      port = *parsed;
      desktop.port = port;
    } else if (a == "--test-control" && i + 1 < argc) {
      desktop.test_control = argv[++i];
    } else if (a == "--version") {
      std::printf("%s %s\n", zav::identity::kProductName, zav::identity::kVersion);
      return 0;
    }
    // Other arguments are ignored, as a second start's are.
  }
  int code = serve ? zav::shell::RunBrowserMode(port) : zav::shell::RunDesktop(desktop);
  // A negative code means the chosen mode could not start.
  if (code < 0) {
    (void)std::fprintf(stderr, "%s\n", zav::identity::kFatalMessage);
    return 1;
  }
  return code;
}
