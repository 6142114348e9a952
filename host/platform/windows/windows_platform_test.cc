// The Win32 layer: the known folders, the printer list's shape, and the
// command line a started program reads back as the arguments it was given.
#include "platform/windows/windows_platform.h"

#include <windows.h>
// windows.h first: the headers below build on it.
#include <gtest/gtest.h>
#include <shellapi.h>
#include <winspool.h>
// Platform has a method of that name.
#undef SetDefaultPrinter

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/test_support.h"
#include "platform/windows/wide.h"

namespace zav::platform {
namespace {

using windows::Narrow;

TEST(WindowsPlatform, KnownFoldersAreTheUsersOwn) {
  WindowsPlatform platform;
  const struct {
    const char* what;
    std::string path;
    const char* ends_with;
  } folders[] = {
      {"Documents", platform.DocumentsDir(), "\\Documents"},
      {"Roaming AppData", platform.ConfigDir(), "\\AppData\\Roaming"},
      {"temp", platform.TempDir(), "\\Temp"},
  };
  for (const auto& f : folders) {
    EXPECT_TRUE(f.path.ends_with(f.ends_with)) << f.what << ": " << f.path;
    EXPECT_TRUE(std::filesystem::is_directory(core::testing::FsPath(f.path))) << f.what;
  }
}

TEST(WindowsPlatform, PrintersAreListedWithTheirFourFields) {
  WindowsPlatform platform;
  std::string text = platform.ListPrintersJson();
  ASSERT_FALSE(text.empty()) << "the spooler could not be asked";
  nlohmann::ordered_json list = nlohmann::ordered_json::parse(text);
  ASSERT_TRUE(list.is_array());
  int defaults = 0;
  for (const auto& p : list) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : p.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Default", "DriverName", "PortName"}));
    defaults += p["Default"].get<bool>();
  }
  EXPECT_LE(defaults, 1);
  EXPECT_EQ(platform.RawPrint("No Such Printer", "ZAV Receipt", "x").error,
            "Could not open the printer");
}

// What the C runtime of the started program makes of the command line.
std::vector<std::string> ParsedBack(const std::wstring& line) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
  std::vector<std::string> out;
  for (int i = 0; i < argc; ++i) out.push_back(Narrow(argv[i]));
  LocalFree(argv);
  return out;
}

TEST(WindowsPlatform, ArgumentsReachTheProgramAsGiven) {
  const std::vector<std::string> cases[] = {
      {"C:\\Users\\A B\\Temp\\zav-update\\ZAV-POS-Setup.exe", "/P", "/R", "/UPDATE"},
      {"prog.exe", "", "two words", "tab\there"},
      {"prog.exe", "say \"hi\"", "ends with \\", "\\\\server\\share\\"},
      {"prog.exe", "a\\\\\"b", "& | < > ^ %PATH%", "caf\xC3\xA9"},
  };
  for (const auto& args : cases) {
    std::vector<std::wstring> wide;
    for (const std::string& a : args) wide.push_back(windows::Widen(a));
    EXPECT_EQ(ParsedBack(QuoteCommandLine(wide)), args) << args[1];
  }
}

std::wstring SystemDefaultPrinter() {
  wchar_t name[512];
  DWORD size = 512;
  return GetDefaultPrinterW(name, &size) ? name : L"";
}

// The node test (test/windows) names a private CUPS queue and the bytes to
// send; it then compares what the queue received.
TEST(WindowsPlatform, ARawJobGoesToItsNamedPrinterAndLeavesTheDefault) {
  const char* printer = std::getenv("ZAV_TEST_RAW_PRINTER");
  const char* file = std::getenv("ZAV_TEST_RAW_FILE");
  if (!printer || !file) GTEST_SKIP() << "no private print queue was given";
  WindowsPlatform platform;
  nlohmann::json list = nlohmann::json::parse(platform.ListPrintersJson());
  auto listed = std::find_if(list.begin(), list.end(),
                             [&](const nlohmann::json& p) { return p["Name"] == printer; });
  if (listed == list.end()) GTEST_SKIP() << "wine's spooler does not list " << printer;

  std::optional<std::string> bytes = core::testing::Slurp(file);
  ASSERT_TRUE(bytes.has_value()) << file;
  const std::wstring default_before = SystemDefaultPrinter();
  RawPrintResult result = platform.RawPrint(printer, "ZAV Receipt", *bytes);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(SystemDefaultPrinter(), default_before);
}

}  // namespace
}  // namespace zav::platform
