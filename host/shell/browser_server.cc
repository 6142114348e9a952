// Browser mode: the application and its bridge over HTTP on 127.0.0.1 only.
// The bridge lives under /zavbridge/<token>/, where the token is made per
// launch and written into the bridge script this server hands out, so only
// a page this server served can reach it. The script goes only to the
// application's own page, and a bridge call must come from it (see
// shell/access.h); request bodies and slow clients are bounded (see
// shell/request_limits.h).
#include <libsoup/soup.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/bridge.h"
#include "platform/linux/linux_platform.h"
#include "shell/access.h"
#include "shell/asset_response.h"
#include "shell/bridge_worker.h"
#include "shell/content_policy.h"
#include "shell/modes.h"
#include "shell/page_events.h"
#include "shell/request_limits.h"

namespace zav::shell {

namespace {

// Bursts of connections (a page opening many at once, a reload storm) must
// not overflow the accept queue: the kernel would drop them for a second.
constexpr int kListenBacklog = 1024;

constexpr std::string_view kEventsRoute = "/events";

struct Server {
  platform::LinuxPlatform platform;
  std::unique_ptr<core::Bridge> bridge;
  PageEvents events;
  std::string token;
  std::string app_origin;  // http://127.0.0.1:PORT
  std::string alt_origin;  // http://localhost:PORT
  int port = 0;
  unsigned request_deadline = kRequestDeadlineSeconds;
};

RequestSource SourceOf(SoupServerMessage* msg) {
  SoupMessageHeaders* req = soup_server_message_get_request_headers(msg);
  return {soup_message_headers_get_one(req, "Sec-Fetch-Site"),
          soup_message_headers_get_one(req, "Origin"),
          soup_message_headers_get_one(req, "Referer")};
}

void Refuse(SoupServerMessage* msg, guint status = SOUP_STATUS_FORBIDDEN) {
  soup_server_message_set_status(msg, status, nullptr);
  soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "", 0);
}

// On every reply: no other origin may embed or sniff what we serve.
void AddCommonHeaders(SoupServerMessage* msg) {
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(h, "Cross-Origin-Resource-Policy", "same-origin");
  soup_message_headers_replace(h, "X-Content-Type-Options", "nosniff");
}

void FinishBridge(SoupServerMessage* msg, const std::string& reply) {
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : core::kBridgeReplyHeaders) {
    soup_message_headers_append(h, name, value);
  }
  soup_message_headers_append(h, "Cache-Control", "no-store");
  soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                           reply.data(), reply.size());
}

// After the headers, before any of the body: who is asking, and how much.
void Admit(SoupServer* /*server*/, SoupServerMessage* msg, const char* /*path*/,
           GHashTable* /*query*/, gpointer data) {
  auto* s = static_cast<Server*>(data);
  AddCommonHeaders(msg);
  SoupMessageHeaders* req = soup_server_message_get_request_headers(msg);
  if (!HostAllowed(soup_message_headers_get_one(req, "Host"), s->port)) return Refuse(msg);
  std::string_view token;
  std::string_view route;
  if (!SplitBridgePath(g_uri_get_path(soup_server_message_get_uri(msg)), &token, &route)) return;
  if (!TokenEquals(token, s->token) ||
      !BrowserBridgeCallAllowed(soup_server_message_get_method(msg), SourceOf(msg), s->app_origin,
                                s->alt_origin)) {
    return Refuse(msg);
  }
  RefuseOversizedBody(msg);
}

void Handle(SoupServer* /*server*/, SoupServerMessage* msg, const char* /*path*/,
            GHashTable* /*query*/, gpointer data) {
  auto* s = static_cast<Server*>(data);
  GUri* uri = soup_server_message_get_uri(msg);
  std::string path = g_uri_get_path(uri);
  const char* q = g_uri_get_query(uri);
  std::string_view token;
  std::string_view route;
  if (SplitBridgePath(path, &token, &route)) {
    if (route == kEventsRoute) return s->events.Open(msg);
    std::shared_ptr<std::string> body = TakeBody(msg);
    soup_server_message_pause(msg);
    g_object_ref(msg);
    RunBridgeRequest(
        *s->bridge, std::string(route), q ? q : "", [body] { return std::move(*body); },
        [msg](const std::string& reply) {
          FinishBridge(msg, reply);
          soup_server_message_unpause(msg);
          g_object_unref(msg);
        });
    return;
  }

  AssetResponse r = ServeAsset(path, std::string(kServeBridgePrefix) + s->token + "/");
  // The bridge script carries this launch's token: only for our own page.
  if (r.carries_token && !OwnPageRequest(SourceOf(msg), s->app_origin, s->alt_origin)) {
    return Refuse(msg);
  }
  soup_server_message_set_status(msg, r.status, nullptr);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  // Never reuse a cached bridge script: it holds an older launch's token.
  soup_message_headers_append(h, "Cache-Control", "no-store");
  if (r.is_document) {
    soup_message_headers_append(
        h, "Content-Security-Policy",
        IndexContentPolicy(s->bridge->config(), "", s->platform.AllowsLoopbackOrigins()).c_str());
  }
  soup_server_message_set_response(msg,
                                   r.content_type.empty() ? "text/plain" : r.content_type.c_str(),
                                   SOUP_MEMORY_COPY, r.body.data(), r.body.size());
}

void OnRequestStarted(SoupServer* /*server*/, SoupServerMessage* msg, gpointer data) {
  StartRequestDeadline(msg, static_cast<Server*>(data)->request_deadline);
}

// Tests shorten the deadline with ZAV_TEST_REQUEST_DEADLINE (seconds).
unsigned RequestDeadline() {
  const char* text = std::getenv("ZAV_TEST_REQUEST_DEADLINE");
  int seconds = 0;
  if (text) std::from_chars(text, text + std::strlen(text), seconds);
  return seconds > 0 ? static_cast<unsigned>(seconds) : kRequestDeadlineSeconds;
}

// 127.0.0.1:`port` with our own backlog; the bound port, or -1.
int Listen(SoupServer* server, int port) {
  GError* err = nullptr;
  GSocket* sock =
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &err);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* addr = g_inet_socket_address_new(lo, static_cast<guint16>(port));
  bool ok = sock != nullptr;
  if (ok) {
    g_socket_set_listen_backlog(sock, kListenBacklog);
    ok = g_socket_bind(sock, addr, TRUE, &err) && g_socket_listen(sock, &err) &&
         soup_server_listen_socket(server, sock, static_cast<SoupServerListenOptions>(0), &err);
  }
  int bound = -1;
  if (ok) {
    GSocketAddress* local = g_socket_get_local_address(sock, nullptr);
    if (local) {
      bound = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
      g_object_unref(local);
    }
  } else {
    (void)std::fprintf(stderr, "cannot listen on 127.0.0.1:%d: %s\n", port,
                       err ? err->message : "");
  }
  if (err) g_error_free(err);
  g_object_unref(addr);
  g_object_unref(lo);
  if (sock) g_object_unref(sock);
  return bound;
}

}  // namespace

int RunBrowserMode(int port) {
  Server s;
  s.token = NewLaunchToken();
  if (s.token.empty()) return -1;
  s.bridge = std::make_unique<core::Bridge>(s.platform);

  SoupServer* server = soup_server_new("server-header", "ZAV-POS", nullptr);
  soup_server_add_early_handler(server, nullptr, Admit, &s, nullptr);
  soup_server_add_handler(server, nullptr, Handle, &s, nullptr);
  s.request_deadline = RequestDeadline();
  g_signal_connect(server, "request-started", G_CALLBACK(OnRequestStarted), &s);
  s.port = Listen(server, port);
  if (s.port < 0) {
    g_object_unref(server);
    return -1;
  }
  s.app_origin = "http://127.0.0.1:" + std::to_string(s.port);
  s.alt_origin = "http://localhost:" + std::to_string(s.port);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  s.platform.SetWindowHooks(
      {nullptr, [loop](int) { g_main_loop_quit(loop); }, false,
       [&s](const std::string& name, const std::string& arg) { s.events.Post(name, arg); }});
  std::printf("ZAV POS is serving on http://127.0.0.1:%d/\n", s.port);
  (void)std::fflush(stdout);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(server);
  return 0;
}

}  // namespace zav::shell
