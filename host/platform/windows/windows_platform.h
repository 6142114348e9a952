// The Win32 layer: known folders, the print spooler, the folder picker,
// links and programs started without a shell, and the hooks browser mode
// installs. There is no window yet (it waits for WebView2), so script into
// the window goes to the page through browser mode's hook, and the folder
// picker is the system's own dialog on a thread of its own.
//
// Thread rules: every Platform method may be called from any thread.
// SetHooks() is called once before the server starts.
#pragma once

#include <functional>
#include <mutex>

#include "platform/platform.h"

namespace zav::platform {

class WindowsPlatform final : public Platform {
 public:
  struct Hooks {
    std::function<void(int)> quit;
    // Browser mode: the page's host callbacks go here (any thread).
    std::function<void(const std::string& name, const std::string& json_arg)> page_call;
  };

  void SetHooks(Hooks hooks);

  std::string DocumentsDir() override;
  std::string ConfigDir() override;
  std::string TempDir() override;
  std::optional<std::string> PickFolder(const std::string& title) override;
  std::string ListPrintersJson() override;
  void SetDefaultPrinter(const std::string& name) override;
  RawPrintResult RawPrint(const std::string& printer, const std::string& doc_name,
                          std::string_view bytes) override;
  // The browser lays out its own pages; nothing to keep.
  void SetNextPrintPage(const std::optional<PageSetup>& page) override {}
  bool OpenUri(const std::string& uri) override;
  bool StartProcess(const std::string& path, const std::vector<std::string>& args) override;
  void RunScriptInWindow(const std::string& script) override {}
  void CallPage(const std::string& name, const std::string& json_arg) override;
  bool CanInstallUpdates() override;
  // ZAV_TEST_LOOPBACK_UPDATES=1 in the environment, for tests only.
  bool AllowsLoopbackUpdates() override;
  // ZAV_TEST_LOOPBACK_CLOUD=1 in the environment, for tests only.
  bool AllowsLoopbackCloud() override;
  void Quit(int code) override;

 private:
  std::mutex mu_;
  Hooks hooks_;
};

// One command line for CreateProcessW from separate arguments, quoted so
// that the C runtime's parser gives back exactly those arguments.
std::wstring QuoteCommandLine(const std::vector<std::wstring>& args);

}  // namespace zav::platform
