// Test-only control socket of the desktop window, present only when the
// host is started with --test-control PATH. Each request is one JSON line:
//   {"id":N,"script":"<async function body>"}  runs it in the page
//   {"id":N,"cmd":"state"|"iconify"|"windows"}   asks or changes the window
// and gets one JSON line back: {"id":N,"ok":true,"value":...} or
// {"id":N,"ok":false,"error":"..."}.
//
// Thread rules: UI thread only.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace zav::shell {

class TestControl {
 public:
  TestControl(std::string socket_path, WebKitWebView* view, GtkWindow* window);
  ~TestControl();
  TestControl(const TestControl&) = delete;
  TestControl& operator=(const TestControl&) = delete;

  [[nodiscard]] WebKitWebView* view() const { return view_; }
  [[nodiscard]] GtkWindow* window() const { return window_; }

 private:
  std::string path_;
  WebKitWebView* view_;
  GtkWindow* window_;
  GSocketService* service_ = nullptr;
};

}  // namespace zav::shell
