/*
 * Carries out the host's window, dialog and process requests through GLib and GTK. Work that
 * touches the window goes to the main thread, either posted and forgotten or waited for, so
 * callers can stay on worker threads. The installed hooks and the next print page are shared under
 * one mutex. Methods that call a hook copy it under the lock and use the copy after release, so a
 * hook can call back into this class without deadlock.
 */
#include "platform/linux/linux_platform.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace zav::platform {

namespace {

struct MainCall {
  explicit MainCall(std::function<void()> f) : fn(std::move(f)) {}
  std::function<void()> fn;
  std::mutex mu;
  std::condition_variable cv;
  // The waiter tests this flag under mu before sleeping, so a callback that finishes before the
  // wait begins is not missed.
  bool done = false;
};

gboolean RunMainCall(gpointer data) {
  auto* call = static_cast<MainCall*>(data);
  call->fn();
  {
    std::lock_guard<std::mutex> lock(call->mu);
    call->done = true;
  }
  call->cv.notify_one();
  return G_SOURCE_REMOVE;
}

}  // namespace

void PostToMainThread(std::function<void()> fn) {
  // The closure must outlive this call, so it moves to the heap. The destroy callback frees it
  // when GLib drops the source, which happens after the single run.
  auto* heap = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

void RunOnMainThreadAndWait(const std::function<void()>& fn) {
  MainCall call{fn};
  g_main_context_invoke(nullptr, RunMainCall, &call);
  std::unique_lock<std::mutex> lock(call.mu);
  call.cv.wait(lock, [&] { return call.done; });
}

void LinuxPlatform::SetWindowHooks(WindowHooks hooks) {
  std::lock_guard<std::mutex> lock(mu_);
  hooks_ = std::move(hooks);
}

std::string LinuxPlatform::DocumentsDir() {
  const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (docs && *docs) return docs;
  return std::string(g_get_home_dir()) + "/Documents";
}

std::string LinuxPlatform::ConfigDir() { return g_get_user_config_dir(); }

std::string LinuxPlatform::TempDir() { return g_get_tmp_dir(); }

std::optional<std::string> LinuxPlatform::PickFolder(const std::string& title) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // This is the same answer as a cancelled dialog, so a caller cannot tell the two apart. The
    // lock ends before the dialog opens, as other methods need mu_ while the user is choosing.
    if (!hooks_.gui) return std::nullopt;
  }
  std::optional<std::string> chosen;
  RunOnMainThreadAndWait([&] {
    GtkFileChooserNative* dlg = gtk_file_chooser_native_new(
        title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
      // GTK returns null when the choice has no local path, and chosen then stays empty. Otherwise
      // the string belongs to this code and is freed after the copy.
      if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dlg))) {
        chosen = path;
        g_free(path);
      }
    }
    g_object_unref(dlg);
  });
  return chosen;
}

bool LinuxPlatform::OpenUri(const std::string& uri) {
  // The URI goes to the desktop's handler as one argument; no shell sees it.
  GError* err = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err);
  if (err) g_error_free(err);
  if (ok) return true;
  // True from here means only that xdg-open started, not that it opened the URI.
  return StartProcess("xdg-open", {uri});
}

bool LinuxPlatform::StartProcess(const std::string& path, const std::vector<std::string>& args) {
  // The array only borrows the strings' storage, so path and args must stay unchanged until the
  // spawn returns. The closing null marks the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  GError* err = nullptr;
  // This returns without waiting for the program to finish. True means it was started; its exit
  // status is not reported.
  gboolean ok =
      g_spawn_async(nullptr, argv.data(), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, &err);
  if (err) g_error_free(err);
  return ok;
}

void LinuxPlatform::SetNextPrintPage(const std::optional<PageSetup>& page) {
  std::lock_guard<std::mutex> lock(mu_);
  next_page_ = page;
}

std::optional<PageSetup> LinuxPlatform::TakeNextPrintPage() {
  std::lock_guard<std::mutex> lock(mu_);
  // Reading and clearing happen under one lock, so two prints at once cannot both get the same
  // page.
  return std::exchange(next_page_, std::nullopt);
}

void LinuxPlatform::RunScriptInWindow(const std::string& script) {
  std::function<void(const std::string&)> run;
  {
    std::lock_guard<std::mutex> lock(mu_);
    run = hooks_.run_script;
  }
  if (!run) return;
  // The queued call holds its own copies of the hook and script, so hooks installed later do not
  // affect it.
  PostToMainThread([run, script] { run(script); });
}

void LinuxPlatform::CallPage(const std::string& name, const std::string& json_arg) {
  std::function<void(const std::string&, const std::string&)> call;
  {
    std::lock_guard<std::mutex> lock(mu_);
    call = hooks_.page_call;
  }
  // This hook runs on the caller's thread, unlike the script and quit hooks, which are posted.
  if (call) return call(name, json_arg);
  Platform::CallPage(name, json_arg);
}

bool LinuxPlatform::StartInstaller(const std::string& path) {
#ifdef ZAV_TEST_BUILD
  // Tests put a recording command in the installer's place. Only the
  // environment names it, only a test build reads it: no setting can.
  if (const char* stand_in = std::getenv("ZAV_TEST_INSTALLER"); stand_in && *stand_in) {
    return StartProcess(stand_in, {path});
  }
#endif
  // apt-get as root through polkit's prompt; where that is missing, the
  // desktop's software installer opens the package for the user.
  if (StartProcess("pkexec", {"apt-get", "install", "-y", path})) return true;
  return StartProcess("gnome-software", {"--local-filename=" + path});
}

bool LinuxPlatform::CanInstallUpdates() {
  std::lock_guard<std::mutex> lock(mu_);
  return !hooks_.page_call;
}

bool LinuxPlatform::AllowsLoopbackUpdates() {
  const char* flag = std::getenv("ZAV_TEST_LOOPBACK_UPDATES");
  return flag && std::string_view(flag) == "1";
}

bool LinuxPlatform::AllowsLoopbackCloud() {
  const char* flag = std::getenv("ZAV_TEST_LOOPBACK_CLOUD");
  return flag && std::string_view(flag) == "1";
}

void LinuxPlatform::Quit(int code) {
  std::function<void(int)> quit;
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit = hooks_.quit;
  }
  if (quit) {
    PostToMainThread([quit, code] { quit(code); });
  } else {
    // Without a hook the process ends here and the call does not return. With one, the caller goes
    // on running until the main thread reaches the posted quit.
    std::exit(code);
  }
}

}  // namespace zav::platform
