// Browser mode: the application and its bridge over HTTP on 127.0.0.1 only.
// The bridge lives under /zavbridge/<token>/, where the token is made per
// launch and written into the bridge script this server hands out, so only
// a page this server served can reach it.
#include <libsoup/soup.h>

#include <cstdio>
#include <memory>

#include "core/bridge.h"
#include "platform/linux/linux_platform.h"
#include "shell/access.h"
#include "shell/asset_response.h"
#include "shell/bridge_worker.h"
#include "shell/modes.h"

namespace zav::shell {

namespace {

struct Server {
  platform::LinuxPlatform platform;
  std::unique_ptr<core::Bridge> bridge;
  std::string token;
  int port = 0;
};

void Refuse(SoupServerMessage* msg) {
  soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
  soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "", 0);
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

void Handle(SoupServer*, SoupServerMessage* msg, const char* /*path*/, GHashTable*,
            gpointer data) {
  auto* s = static_cast<Server*>(data);
  SoupMessageHeaders* req = soup_server_message_get_request_headers(msg);
  if (!HostAllowed(soup_message_headers_get_one(req, "Host"), s->port)) return Refuse(msg);

  GUri* uri = soup_server_message_get_uri(msg);
  std::string path = g_uri_get_path(uri);
  const char* q = g_uri_get_query(uri);
  std::string_view token, route;
  if (SplitBridgePath(path, &token, &route)) {
    std::string app = "http://127.0.0.1:" + std::to_string(s->port);
    std::string alt = "http://localhost:" + std::to_string(s->port);
    if (!TokenEquals(token, s->token) ||
        !OriginAllowed(soup_message_headers_get_one(req, "Origin"), app, alt)) {
      return Refuse(msg);
    }
    SoupMessageBody* b = soup_server_message_get_request_body(msg);
    GBytes* bytes = soup_message_body_flatten(b);
    gsize len = 0;
    const char* raw = static_cast<const char*>(g_bytes_get_data(bytes, &len));
    auto body = std::make_shared<std::string>(raw ? raw : "", len);
    g_bytes_unref(bytes);
    soup_server_message_pause(msg);
    g_object_ref(msg);
    RunBridgeRequest(*s->bridge, std::string(route), q ? q : "",
                     [body] { return std::move(*body); },
                     [msg](std::string reply) {
                       FinishBridge(msg, reply);
                       soup_server_message_unpause(msg);
                       g_object_unref(msg);
                     });
    return;
  }

  AssetResponse r = ServeAsset(path, std::string(kServeBridgePrefix) + s->token + "/");
  soup_server_message_set_status(msg, r.status, nullptr);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  // The bridge script carries this launch's token: never reuse a cached one.
  soup_message_headers_append(h, "Cache-Control", "no-store");
  soup_server_message_set_response(msg, r.content_type.empty() ? "text/plain" : r.content_type.c_str(),
                                   SOUP_MEMORY_COPY, r.body.data(), r.body.size());
}

}  // namespace

int RunBrowserMode(int port) {
  Server s;
  s.token = NewLaunchToken();
  if (s.token.empty()) return -1;
  s.bridge = std::make_unique<core::Bridge>(s.platform);

  SoupServer* server = soup_server_new("server-header", "ZAV-POS", nullptr);
  soup_server_add_handler(server, nullptr, Handle, &s, nullptr);
  GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* addr = g_inet_socket_address_new(lo, static_cast<guint16>(port));
  GError* err = nullptr;
  gboolean ok = soup_server_listen(server, addr, static_cast<SoupServerListenOptions>(0), &err);
  g_object_unref(addr);
  g_object_unref(lo);
  if (!ok) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d: %s\n", port, err ? err->message : "");
    if (err) g_error_free(err);
    g_object_unref(server);
    return -1;
  }
  GSList* uris = soup_server_get_uris(server);
  s.port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  s.platform.SetWindowHooks({nullptr, [loop](int) { g_main_loop_quit(loop); }, false});
  std::printf("ZAV POS is serving on http://127.0.0.1:%d/\n", s.port);
  std::fflush(stdout);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(server);
  return 0;
}

}  // namespace zav::shell
