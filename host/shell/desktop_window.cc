// The desktop window: one GTK window "main" holding the web view, the two
// schemes (assets on zav://localhost/, the bridge on zavbridge://localhost/),
// silent printing, the origin lock and the single-instance hand-over.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/bridge.h"
#include "core/external_url.h"
#include "core/identity.h"
#include "platform/linux/linux_platform.h"
#include "shell/access.h"
#include "shell/asset_response.h"
#include "shell/bridge_worker.h"
#include "shell/content_policy.h"
#include "shell/modes.h"
#include "shell/single_instance.h"
#include "shell/test_control.h"
#include "shell/window_icon.h"

namespace zav::shell {

namespace {

constexpr char kAppPrefix[] = "zav://localhost/";

// State that the WebKit and GTK callbacks reach through their data pointer; it lives on the stack
// of RunDesktop(). The platform is declared before the bridge built on it, so the bridge is
// destroyed first.
struct Desktop {
  platform::LinuxPlatform platform;
  std::unique_ptr<core::Bridge> bridge;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  int exit_code = 0;
};

// Answers a scheme request in one piece from a string. g_bytes_new() copies the text, so the
// caller's string may go away while WebKit still reads the stream. With `bridge_headers` the fixed
// list from core is sent instead of the single Content-Type header; an empty `policy` means no
// Content-Security-Policy header.
void FinishWithText(WebKitURISchemeRequest* req, int status, const std::string& text,
                    const char* content_type, bool bridge_headers, const std::string& policy = "") {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* resp =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
  webkit_uri_scheme_response_set_status(resp, status, nullptr);
  webkit_uri_scheme_response_set_content_type(resp, content_type);
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (bridge_headers) {
    for (const auto& [name, value] : core::kBridgeReplyHeaders) {
      soup_message_headers_append(h, name, value);
    }
  } else {
    soup_message_headers_append(h, "Content-Type", content_type);
  }
  if (!policy.empty()) soup_message_headers_append(h, "Content-Security-Policy", policy.c_str());
  // The response takes over the headers, which is why they are not among the objects released
  // below.
  webkit_uri_scheme_response_set_http_headers(resp, h);
  webkit_uri_scheme_request_finish_with_response(req, resp);
  g_object_unref(resp);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string_view UriHost(const char* uri) {
  std::string_view u(uri ? uri : "");
  size_t start = u.find("://");
  if (start == std::string_view::npos) return {};
  u.remove_prefix(start + 3);
  return u.substr(0, u.find_first_of("/?#"));
}

// Serves the application scheme. ServeAsset() decides status, body and type; a document
// additionally gets the policy, worked out from the configuration again at each request.
void OnAppScheme(WebKitURISchemeRequest* req, gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  if (UriHost(webkit_uri_scheme_request_get_uri(req)) != "localhost") {
    return FinishWithText(req, 404, "", "text/plain", false);
  }
  AssetResponse r =
      ServeAsset(webkit_uri_scheme_request_get_path(req), identity::kDesktopBridgeBase);
  std::string bridge_origin(identity::kDesktopBridgeBase);
  bridge_origin.pop_back();  // the origin has no trailing slash
  FinishWithText(req, r.status, r.body,
                 r.content_type.empty() ? "text/plain" : r.content_type.c_str(), false,
                 r.is_document ? IndexContentPolicy(d->bridge->config(), bridge_origin,
                                                    d->platform.AllowsLoopbackOrigins())
                               : "");
}

// Reads the stream to its end in blocks of up to 64 KiB. A read error ends the loop just as the
// end of the stream does, so the caller gets what arrived before it and cannot tell the two apart.
// A null stream gives an empty string.
std::string ReadAll(GInputStream* in) {
  std::string out;
  if (!in) return out;
  char buf[65536];
  for (;;) {
    gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Serves the bridge scheme. Host and Origin are checked before the body is fetched, so a refusal
// with 403 has nothing to release. An admitted request is answered later, from the reply callback
// given to RunBridgeRequest().
void OnBridgeScheme(WebKitURISchemeRequest* req, gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(req);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (UriHost(webkit_uri_scheme_request_get_uri(req)) != "localhost" ||
      !OriginAllowed(origin, identity::kAppOrigin)) {
    return FinishWithText(req, 403, "", "text/plain", false);
  }
  std::string uri = webkit_uri_scheme_request_get_uri(req);
  size_t qpos = uri.find('?');
  std::string query = qpos == std::string::npos ? "" : uri.substr(qpos + 1);
  if (size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(req);
  // Keeps the request alive after this handler returns; the reply callback drops this reference
  // once it has answered.
  g_object_ref(req);
  RunBridgeRequest(
      *d->bridge, webkit_uri_scheme_request_get_path(req), query,
      [body] {
        std::string text = ReadAll(body);
        // The getter handed over its reference to the body, so it ends here, after the text has
        // been copied out. A request without a body gives null.
        if (body) g_object_unref(body);
        return text;
      },
      [req](const std::string& reply) {
        // Status is 200 whatever the reply says, so the page has to read the outcome from the
        // text.
        FinishWithText(req, 200, reply, "text/plain; charset=utf-8", true);
        g_object_unref(req);
      });
}

// Keeps the view on the application's pages. Responses are left to WebKit's default handling
// (FALSE); navigations and new windows are decided here, and TRUE tells WebKit so.
gboolean OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool own = uri.starts_with(kAppPrefix) || uri == "about:blank" || uri == "about:srcdoc" ||
             uri.starts_with("blob:zav://localhost/");
  // Only a navigation within the view is let through. A request for a new window fails this test
  // even for an own address and is dropped below, so no second view appears.
  if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The page never leaves its origin; links out go to the system browser.
  webkit_policy_decision_ignore(decision);
  // The user gesture is required so that a script cannot open the system browser by itself.
  if (core::IsExternalUrl(uri) && webkit_navigation_action_is_user_gesture(action)) {
    d->platform.OpenUri(uri);
  }
  return TRUE;
}

// Where the page's window.print() goes: the chosen printer when the choice is
// driver printing, otherwise the user's default (which the page sets through
// prepPrint before a raw-mode fallback).
std::string WindowPrintTarget(core::ConfigStore& config) {
  core::PrinterChoice choice = config.GetPrinterChoice();
  if (!choice.name.empty() && !choice.raw()) return choice.name;
  return platform::DefaultPrinterName();
}

// The web view lays pages out on the operation's page setup and ignores the
// CSS page rule, so the page the document asked for (through prepPrint)
// becomes that setup: its paper as custom size, already turned, and margins.
void ApplyPage(WebKitPrintOperation* op, GtkPrintSettings* settings,
               const platform::PageSetup& page) {
  GtkPaperSize* paper =
      gtk_paper_size_new_custom("zav-page", "ZAV page", page.width_mm, page.height_mm, GTK_UNIT_MM);
  GtkPageSetup* setup = gtk_page_setup_new();
  // Portrait even for a wide page: the size is already turned, so 297 x 210 mm has to stay 297
  // wide, and landscape would turn it again.
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_top_margin(setup, page.top_mm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, page.right_mm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, page.bottom_mm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, page.left_mm, GTK_UNIT_MM);
  gtk_print_settings_set_paper_size(settings, paper);
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  webkit_print_operation_set_page_setup(op, setup);
  // The operation holds its own reference to the setup, and setup and settings have their own
  // copies of the paper size, so both can be released here.
  g_object_unref(setup);
  gtk_paper_size_free(paper);
}

// A print the web view could not make (it says "Invalid page range" when
// the page gave it nothing to lay out) must leave a trace in the log.
void OnPrintFailed(WebKitPrintOperation* /*op*/, GError* error, gpointer /*data*/) {
  (void)std::fprintf(stderr, "zav-pos: print failed: %s\n",
                     error != nullptr ? error->message : "unknown error");
}

// Prints what window.print() asked for, on the printer from WindowPrintTarget(). If that is empty
// no printer is set and the choice is left to GTK; if no page setup is waiting, the operation
// keeps its own.
gboolean OnPrint(WebKitWebView* /*view*/, WebKitPrintOperation* op, gpointer data) {
  auto* d = static_cast<Desktop*>(data);
  // Kiosk printing: no dialog.
  GtkPrintSettings* settings = gtk_print_settings_new();
  std::string printer = WindowPrintTarget(d->bridge->config());
  if (!printer.empty()) gtk_print_settings_set_printer(settings, printer.c_str());
  if (std::optional<platform::PageSetup> page = d->platform.TakeNextPrintPage()) {
    ApplyPage(op, settings, *page);
  }
  webkit_print_operation_set_print_settings(op, settings);
  // Connected before printing starts, so that no failure goes unheard.
  g_signal_connect(op, "failed", G_CALLBACK(OnPrintFailed), nullptr);
  webkit_print_operation_print(op);
  g_object_unref(settings);
  // TRUE marks the print as handled; otherwise WebKit would go on to show its print dialog.
  return TRUE;
}

gboolean OnPermission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer /*data*/) {
  // Only the camera, and only for our own page: the scanner needs it.
  const char* page = webkit_web_view_get_uri(view);
  // A request for camera and microphone together is refused as a whole, since the audio test must
  // be false. A view without an address yet is refused too.
  if (page && std::string_view(page).starts_with(kAppPrefix) &&
      WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) &&
      webkit_user_media_permission_is_for_video_device(
          WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)) &&
      !webkit_user_media_permission_is_for_audio_device(
          WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

// Ends gtk_main() if it runs: the window's own destruction after the loop
// (and a second stop signal) must not quit a loop that is gone.
void QuitMainLoop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

// Gives the application its own folder under a user directory: "/home/u/.cache" becomes
// "/home/u/.cache/" plus the application id.
std::string DataDir(const char* base) { return std::string(base) + "/" + identity::kAppId; }

}  // namespace

// Builds the window and runs the GTK loop until the window is closed, a stop signal arrives or the
// platform's exit hook is called. Returns the code given to that hook, 0 if it was never called,
// and -1 if GTK cannot start, which main() turns into the fatal message.
int RunDesktop(const DesktopOptions& options) {
  SingleInstance instance(identity::kAppId);
  // Decided before GTK or any storage is touched, so a later start leaves at once with success and
  // the first one keeps the data directory to itself.
  if (!instance.IsPrimary()) return 0;
  if (!gtk_init_check(nullptr, nullptr)) return -1;

  Desktop d;
  d.bridge = std::make_unique<core::Bridge>(d.platform);

  std::string data = DataDir(g_get_user_data_dir());
  std::string cache = DataDir(g_get_user_cache_dir());
  // Without the ratios WebKit caps an origin at about 1 GiB, and the shop's
  // database outgrows that within a couple of years: let it use the volume.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
      "origin-storage-ratio", 1.0, "total-storage-ratio", 1.0, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference to the manager.
  g_object_unref(manager);
  // Both schemes must be known to the context before the first page is loaded, because the start
  // document itself comes through OnAppScheme().
  webkit_web_context_register_uri_scheme(context, identity::kAppScheme, OnAppScheme, &d, nullptr);
  webkit_web_context_register_uri_scheme(context, identity::kBridgeScheme, OnBridgeScheme, &d,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {identity::kAppScheme, identity::kBridgeScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  d.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  WebKitSettings* settings = webkit_web_view_get_settings(d.view);
  // The web inspector is available only in a start with a test control socket.
  webkit_settings_set_enable_developer_extras(settings, !options.test_control.empty());
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Without this setting the page has no camera interface at all; OnPermission() then decides each
  // request.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  g_signal_connect(d.view, "decide-policy", G_CALLBACK(OnDecidePolicy), &d);
  g_signal_connect(d.view, "print", G_CALLBACK(OnPrint), &d);
  g_signal_connect(d.view, "permission-request", G_CALLBACK(OnPermission), &d);

  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(d.window, identity::kWindowLabel);
  gtk_window_set_role(GTK_WINDOW(d.window), identity::kWindowLabel);
  gtk_window_set_title(GTK_WINDOW(d.window), identity::kWindowTitle);
  if (!SetWindowIcon(GTK_WINDOW(d.window))) (void)std::fprintf(stderr, "window icon not loaded\n");
  gtk_window_set_default_size(GTK_WINDOW(d.window), identity::kInitialWidth,
                              identity::kInitialHeight);
  GdkGeometry geometry{};
  geometry.min_width = identity::kMinWidth;
  geometry.min_height = identity::kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(d.window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(d.window), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(d.window), GTK_WIDGET(d.view));
  // Closing the window is the usual way out: it ends gtk_main() below and leaves exit_code at 0.
  g_signal_connect(d.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { QuitMainLoop(); }),
                   nullptr);

  // Set up only after the window exists, since the callback uses it. It is restored first if
  // minimized, then brought to the front.
  instance.Listen([&d] {
    gtk_window_deiconify(GTK_WINDOW(d.window));
    gtk_window_present(GTK_WINDOW(d.window));
  });
  // The first hook runs a script in the page and drops its result (-1: the text ends at its null
  // byte). The second stores the exit code before it ends the loop, so RunDesktop() can return it.
  d.platform.SetWindowHooks({[&d](const std::string& script) {
                               webkit_web_view_evaluate_javascript(d.view, script.c_str(), -1,
                                                                   nullptr, nullptr, nullptr,
                                                                   nullptr, nullptr);
                             },
                             [&d](int code) {
                               d.exit_code = code;
                               QuitMainLoop();
                             },
                             true, nullptr});

  std::unique_ptr<TestControl> control;
  if (!options.test_control.empty()) {
    control = std::make_unique<TestControl>(options.test_control, d.view, GTK_WINDOW(d.window));
  }

  // A stop request (logout, shutdown, kill) closes the window normally so the
  // web view writes out its storage before the process ends.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // GLib delivers these from the main loop and not inside the signal handler itself, so calling
    // GTK is allowed here.
    g_unix_signal_add(
        sig,
        [](gpointer) -> gboolean {
          QuitMainLoop();
          // Keeps the source installed, so a second signal also comes here while the window is
          // being closed.
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }

  gtk_widget_show_all(d.window);
  webkit_web_view_load_uri(d.view, (std::string(kAppPrefix) + identity::kStartDocument).c_str());
  gtk_main();
  // The test control holds pointers to the view and the window, so it has to go before they are
  // destroyed.
  control.reset();
  if (GTK_IS_WIDGET(d.window)) gtk_widget_destroy(d.window);
  g_object_unref(context);
  return d.exit_code;
}

}  // namespace zav::shell
