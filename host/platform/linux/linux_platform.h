// The Linux layer: XDG folders, GTK folder picker, CUPS printers, process
// start without a shell, and the window hooks the shell installs.
//
// Thread rules: every Platform method may be called from worker threads.
// SetWindowHooks() must be called on the UI thread before the event loop
// runs; until then (and in browser mode) window calls are no-ops.
#pragma once

#include <functional>
#include <mutex>

#include "platform/platform.h"

namespace zav::platform {

class LinuxPlatform final : public Platform {
 public:
  struct WindowHooks {
    std::function<void(const std::string&)> run_script;  // on the UI thread
    std::function<void(int)> quit;                       // on the UI thread
    bool gui = false;                                    // GTK is initialised: dialogs can be shown
    // Browser mode: the page's host callbacks go here (any thread) instead
    // of into a window; installers are never started there.
    std::function<void(const std::string& name, const std::string& json_arg)> page_call;
  };

  void SetWindowHooks(WindowHooks hooks);

  std::string DocumentsDir() override;
  std::string ConfigDir() override;
  std::string TempDir() override;
  std::optional<std::string> PickFolder(const std::string& title) override;
  std::string ListPrintersJson() override;
  void SetDefaultPrinter(const std::string& name) override;
  RawPrintResult RawPrint(const std::string& printer, const std::string& doc_name,
                          std::string_view bytes) override;
  void SetNextPrintPage(const std::optional<PageSetup>& page) override;
  // The page kept for the next window print, handed out once: a print after
  // it gets nullopt until a new page is set.
  std::optional<PageSetup> TakeNextPrintPage();
  bool OpenUri(const std::string& uri) override;
  bool StartProcess(const std::string& path, const std::vector<std::string>& args) override;
  void RunScriptInWindow(const std::string& script) override;
  void CallPage(const std::string& name, const std::string& json_arg) override;
  // A Debian package, installed through the system's package installer.
  std::string UpdateFileName() override { return "zav-pos-update.deb"; }
  bool StartInstaller(const std::string& path) override;
  bool CanInstallUpdates() override;
  // ZAV_TEST_LOOPBACK_UPDATES=1 in the environment, for tests only.
  bool AllowsLoopbackUpdates() override;
  // ZAV_TEST_LOOPBACK_CLOUD=1 in the environment, for tests only.
  bool AllowsLoopbackCloud() override;
  void Quit(int code) override;

 private:
  std::mutex mu_;
  WindowHooks hooks_;
  std::optional<PageSetup> next_page_;  // guarded by mu_
};

// Runs `fn` on the default main context (the UI thread) later; does not wait.
// Any thread may call it.
void PostToMainThread(std::function<void()> fn);

// Runs `fn` on the default main context (the UI thread) and waits for it.
// Must not be called from the UI thread itself.
void RunOnMainThreadAndWait(const std::function<void()>& fn);

// The user's default CUPS destination; empty when there is none.
std::string DefaultPrinterName();

}  // namespace zav::platform
