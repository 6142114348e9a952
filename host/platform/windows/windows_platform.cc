#include "platform/windows/windows_platform.h"

#include <windows.h>
// windows.h first: the headers below build on it.
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "platform/windows/wide.h"

namespace zav::platform {

using windows::Narrow;
using windows::Widen;

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) out = Narrow(path);
  CoTaskMemFree(path);
  return out;
}

bool EnvFlag(const char* name) {
  const char* flag = std::getenv(name);
  return flag && std::string_view(flag) == "1";
}

// The folder picker on a thread of its own with its own COM apartment, so
// the calling worker just waits.
std::optional<std::string> RunFolderDialog(const std::wstring& title) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
    return std::nullopt;
  }
  std::optional<std::string> chosen;
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_PPV_ARGS(&dialog)))) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(title.c_str());
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(nullptr)) && SUCCEEDED(dialog->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) chosen = Narrow(path);
      CoTaskMemFree(path);
      item->Release();
    }
    dialog->Release();
  }
  CoUninitialize();
  return chosen;
}

}  // namespace

void WindowsPlatform::SetHooks(Hooks hooks) {
  std::lock_guard lock(mu_);
  hooks_ = std::move(hooks);
}

std::string WindowsPlatform::DocumentsDir() {
  std::string docs = KnownFolder(FOLDERID_Documents);
  return docs.empty() ? TempDir() : docs;
}

std::string WindowsPlatform::ConfigDir() {
  std::string roaming = KnownFolder(FOLDERID_RoamingAppData);
  return roaming.empty() ? TempDir() : roaming;
}

std::string WindowsPlatform::TempDir() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  std::wstring path(buf, n);
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();  // keep "C:\"
  return n == 0 ? "C:\\Windows\\Temp" : Narrow(path);
}

std::optional<std::string> WindowsPlatform::PickFolder(const std::string& title) {
  std::optional<std::string> chosen;
  std::thread([&] { chosen = RunFolderDialog(Widen(title)); }).join();
  return chosen;
}

bool WindowsPlatform::OpenUri(const std::string& uri) {
  // The URL alone, as the thing to open: ShellExecuteW hands it to the
  // registered browser, and no command line is built from it.
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Widen(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

std::wstring QuoteCommandLine(const std::vector<std::wstring>& args) {
  std::wstring line;
  for (const std::wstring& arg : args) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += arg;
      continue;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      if (c == L'"') backslashes = backslashes * 2 + 1;
      line.append(backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    // Backslashes before the closing quote are doubled too.
    line.append(backslashes * 2, L'\\');
    line += L'"';
  }
  return line;
}

bool WindowsPlatform::StartProcess(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::wstring> wide{Widen(path)};
  for (const std::string& a : args) wide.push_back(Widen(a));
  std::wstring command = QuoteCommandLine(wide);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The program by its full path, never looked up or run through cmd.exe.
  if (!CreateProcessW(wide[0].c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void WindowsPlatform::CallPage(const std::string& name, const std::string& json_arg) {
  std::function<void(const std::string&, const std::string&)> call;
  {
    std::lock_guard lock(mu_);
    call = hooks_.page_call;
  }
  if (call) call(name, json_arg);
}

// Browser mode is the only mode here, and nothing downloaded is started
// from it.
bool WindowsPlatform::CanInstallUpdates() {
  std::lock_guard lock(mu_);
  return !hooks_.page_call;
}

bool WindowsPlatform::AllowsLoopbackUpdates() { return EnvFlag("ZAV_TEST_LOOPBACK_UPDATES"); }

bool WindowsPlatform::AllowsLoopbackCloud() { return EnvFlag("ZAV_TEST_LOOPBACK_CLOUD"); }

void WindowsPlatform::Quit(int code) {
  std::function<void(int)> quit;
  {
    std::lock_guard lock(mu_);
    quit = hooks_.quit;
  }
  if (quit) return quit(code);
  std::exit(code);
}

}  // namespace zav::platform
