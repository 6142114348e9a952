// For tests only: a stand-in for ZAV-POS-Setup.exe. It appends one JSON line
// to the file named by ZAV_TEST_INSTALLER_RECORD: where it was started from
// and the arguments it was given, so a test sees what the update started.
#include <windows.h>
// windows.h first: shellapi.h builds on it.
#include <shellapi.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/windows/wide.h"

using zav::platform::windows::Narrow;

int main() {
  wchar_t record[MAX_PATH];
  if (GetEnvironmentVariableW(L"ZAV_TEST_INSTALLER_RECORD", record, MAX_PATH) == 0) return 2;
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  nlohmann::json args = nlohmann::json::array();
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
  LocalFree(argv);
  std::string line =
      nlohmann::json{{"exe", Narrow(std::wstring_view(self, n))}, {"args", args}}.dump() + "\n";
  HANDLE h = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  BOOL ok = WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == line.size() ? 0 : 4;
}
