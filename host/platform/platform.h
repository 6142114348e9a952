// The operating-system services the host core needs, behind one interface so
// the core builds and is tested without GTK, CUPS or a window. A Linux layer
// lives in linux/; tests use their own implementations.
//
// Thread rules: every method may be called from any bridge worker thread
// unless its comment says otherwise. Implementations do their own locking.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zav::platform {

// Outcome of a raw print job; `error` is empty on success and otherwise one of
// the spooler texts the bridge passes to the page.
struct RawPrintResult {
  bool ok = false;
  std::string error;
};

// The page of a driver print: paper width and height as printed (orientation
// already applied) and the four margins, all in millimetres.
struct PageSetup {
  double width_mm = 0;
  double height_mm = 0;
  double top_mm = 0;
  double right_mm = 0;
  double bottom_mm = 0;
  double left_mm = 0;
  bool operator==(const PageSetup&) const = default;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Per-user folders. Never empty; they need not exist yet.
  virtual std::string DocumentsDir() = 0;
  virtual std::string ConfigDir() = 0;  // base of per-user application config
  virtual std::string TempDir() = 0;

  // Shows the system folder picker titled `title` and blocks the calling
  // (worker) thread until it closes; the dialog itself runs on the UI thread.
  // nullopt when cancelled or when no dialog can be shown.
  virtual std::optional<std::string> PickFolder(const std::string& title) = 0;

  // Installed printers as a JSON array text of objects with Name, Default,
  // DriverName and PortName; the empty text when they cannot be listed.
  virtual std::string ListPrintersJson() = 0;
  // Makes `name` the user's default printer. Failures are silent.
  virtual void SetDefaultPrinter(const std::string& name) = 0;
  // One raw job named `doc_name` holding `bytes` unchanged.
  virtual RawPrintResult RawPrint(const std::string& printer, const std::string& doc_name,
                                  std::string_view bytes) = 0;
  // The page the next window print lays out on, replacing any kept before;
  // nullopt: the print system's default page.
  virtual void SetNextPrintPage(const std::optional<PageSetup>& page) = 0;

  // Opens `uri` with the system's handler, passing it as one argument and
  // never through a shell. Does not wait.
  virtual bool OpenUri(const std::string& uri) = 0;
  // Starts `path` with `args` (no shell), not waiting for it.
  virtual bool StartProcess(const std::string& path, const std::vector<std::string>& args) = 0;

  // Queues `script` to run in the application window on the UI thread.
  // A no-op when there is no window (browser mode).
  virtual void RunScriptInWindow(const std::string& script) = 0;
  // Calls the page's host callback `name` (zavUpdProgress, zavUpdFail) with
  // one argument given as JSON text. The window runs it as script; browser
  // mode has no window and streams it to the page instead.
  virtual void CallPage(const std::string& name, const std::string& json_arg) {
    RunScriptInWindow("try{" + name + "(" + json_arg + ")}catch(e){}");
  }
  // The downloaded update's file name and how it is installed: the setup
  // program started with "/P", "/R", "/UPDATE" unless the system has its own
  // package installer. Never through a shell; does not wait.
  virtual std::string UpdateFileName() { return "ZAV-POS-Setup.exe"; }
  virtual bool StartInstaller(const std::string& path) {
    return StartProcess(path, {"/P", "/R", "/UPDATE"});
  }
  // False where nothing downloaded may be started (browser mode).
  virtual bool CanInstallUpdates() { return true; }
  // True only when a test asks for it: installer URLs on http://127.0.0.1.
  virtual bool AllowsLoopbackUpdates() { return false; }
  // True only when a test asks for it: a cloud store on http://127.0.0.1.
  virtual bool AllowsLoopbackCloud() { return false; }
  // Either of the above: the page's policy then lets such origins through.
  bool AllowsLoopbackOrigins() { return AllowsLoopbackUpdates() || AllowsLoopbackCloud(); }
  // Ends the program with `code` from the UI thread's event loop.
  virtual void Quit(int code) = 0;
};

}  // namespace zav::platform
