// Browser mode on Windows: the application and its bridge over HTTP on
// 127.0.0.1 only, on Boost.Beast, with the same rules as the Linux server:
// the bridge under /zavbridge/<token>/ with this launch's token, the bridge
// script only for the application's own page, a bridge call only as a POST
// from it (shell/access.h), bodies and slow clients bounded
// (shell/request_bounds.h). One thread per connection; the bridge runs on
// that thread.
// Boost.Asio here uses std::exchange without including <utility>.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <thread>
#include <utility>

#include "core/bridge.h"
#include "core/identity.h"
#include "platform/windows/windows_platform.h"
#include "shell/access.h"
#include "shell/asset_response.h"
#include "shell/content_policy.h"
#include "shell/modes.h"
#include "shell/request_bounds.h"
#include "shell/single_instance.h"

namespace zav::shell {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr std::string_view kEventsRoute = "/events";
// Enough for one download's last words; older ones are dropped first.
constexpr size_t kMaxWaiting = 16;
// Of a refused body, at most this much is read before the connection closes.
constexpr size_t kMaxDrained = 1024 * 1024;

// The page's host callbacks as one JSON line each to every open stream;
// kept (a few) while none is open.
class PageEvents {
 public:
  void Post(const std::string& name, const std::string& json_arg) {
    nlohmann::json arg = nlohmann::json::parse(json_arg, nullptr, /*allow_exceptions=*/false);
    std::string line = nlohmann::json{{"call", name}, {"arg", arg}}.dump() + "\n";
    std::lock_guard lock(mu_);
    if (streams_.empty()) {
      if (waiting_.size() == kMaxWaiting) waiting_.pop_front();
      waiting_.push_back(line);
    }
    for (auto& stream : streams_) stream.push_back(line);
    cv_.notify_all();
  }

  // Streams to `socket` until the page goes away.
  void Serve(tcp::socket& socket, Response& head) {
    head.chunked(true);
    head.set(http::field::content_type, "application/x-ndjson; charset=utf-8");
    http::response_serializer<http::string_body> sr(head);
    boost::system::error_code ec;
    http::write_header(socket, sr, ec);
    if (ec) return;
    std::list<std::deque<std::string>>::iterator mine;
    {
      std::lock_guard lock(mu_);
      // An empty line first, so the page's fetch resolves at once.
      streams_.emplace_back(1, "\n");
      mine = std::prev(streams_.end());
      for (std::string& line : waiting_) mine->push_back(std::move(line));
      waiting_.clear();
    }
    for (;;) {
      std::deque<std::string> lines;
      {
        std::unique_lock lock(mu_);
        // Wake now and then to notice a page that has gone.
        cv_.wait_for(lock, std::chrono::seconds(15), [&] { return !mine->empty(); });
        lines.swap(*mine);
      }
      std::string piece;
      for (const std::string& line : lines) piece += line;
      if (piece.empty()) piece = "\n";
      asio::write(socket, http::make_chunk(asio::buffer(piece)), ec);
      if (ec) break;
    }
    std::lock_guard lock(mu_);
    streams_.erase(mine);
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::list<std::deque<std::string>> streams_;
  std::deque<std::string> waiting_;
};

struct Server {
  platform::WindowsPlatform platform;
  std::unique_ptr<core::Bridge> bridge;
  PageEvents events;
  std::string token;
  std::string app_origin;  // http://127.0.0.1:PORT
  std::string alt_origin;  // http://localhost:PORT
  int port = 0;
};

// Header values live in the request; null when absent, as access.h wants.
struct Source {
  explicit Source(const http::request_header<>& req) {
    auto keep = [&req](http::field f, std::string& out) -> const char* {
      auto it = req.find(f);
      if (it == req.end()) return nullptr;
      out = std::string(it->value());
      return out.c_str();
    };
    static const std::string kSecFetchSite = "Sec-Fetch-Site";
    auto it = req.find(kSecFetchSite);
    if (it != req.end()) {
      fetch_site = std::string(it->value());
      source.sec_fetch_site = fetch_site.c_str();
    }
    source.origin = keep(http::field::origin, origin);
    source.referer = keep(http::field::referer, referer);
  }
  std::string fetch_site, origin, referer;
  RequestSource source;
};

// How the answer goes: the request's HTTP version and whether the
// connection stays open after it.
struct Answer {
  unsigned version = 11;
  bool keep_alive = false;
};

Response Reply(const Answer& to, http::status status) {
  Response res{status, to.version};
  res.set(http::field::server, "ZAV-POS");
  // On every reply: no other origin may embed or sniff what we serve.
  res.set("Cross-Origin-Resource-Policy", "same-origin");
  res.set("X-Content-Type-Options", "nosniff");
  res.keep_alive(to.keep_alive);
  return res;
}

Response Refused(const Answer& to, http::status status = http::status::forbidden) {
  Response res = Reply(to, status);
  res.set(http::field::content_type, "text/plain");
  res.keep_alive(false);
  return res;
}

Response ServePage(Server& s, const Answer& to, const http::request_header<>& req,
                   std::string_view path) {
  AssetResponse r = ServeAsset(path, std::string(kServeBridgePrefix) + s.token + "/");
  // The bridge script carries this launch's token: only for our own page.
  if (r.carries_token && !OwnPageRequest(Source(req).source, s.app_origin, s.alt_origin)) {
    return Refused(to);
  }
  Response res = Reply(to, static_cast<http::status>(r.status));
  // Never reuse a cached bridge script: it holds an older launch's token.
  res.set(http::field::cache_control, "no-store");
  if (r.is_document) {
    res.set("Content-Security-Policy",
            IndexContentPolicy(s.bridge->config(), "", s.platform.AllowsLoopbackOrigins()));
  }
  res.set(http::field::content_type, r.content_type.empty() ? "text/plain" : r.content_type);
  res.body() = std::move(r.body);
  return res;
}

void SetDeadline(tcp::socket& socket, unsigned seconds) {
  // A blocking receive gives up after this long: a slow or idle client's
  // connection is closed.
  DWORD ms = seconds * 1000;
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms),
             sizeof ms);
}

// Ends the connection so the client still reads our answer: closing with a
// body left unread would reset it first. What is still coming is read and
// dropped, a little only, within the receive deadline.
void Close(tcp::socket& socket) {
  boost::system::error_code ec;
  socket.shutdown(tcp::socket::shutdown_send, ec);
  char scratch[16384];
  for (size_t dropped = 0; dropped < kMaxDrained && !ec;) {
    dropped += socket.read_some(asio::buffer(scratch), ec);
  }
  socket.close(ec);
}

void ServeConnection(Server& s, tcp::socket socket) {
  SetDeadline(socket, kRequestDeadlineSeconds);
  boost::beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBridgeBody);
    boost::system::error_code ec;
    http::read_header(socket, buffer, parser, ec);
    // A declared length over the limit ends the header with this error; the
    // header itself is whole and gets its 413 answer below.
    if (ec && ec != http::error::body_limit) return;
    const http::request_header<>& head = parser.get();
    const Answer to{head.version(), parser.keep_alive()};
    const std::string path(head.target().substr(0, head.target().find('?')));
    const std::string query = head.target().find('?') == std::string_view::npos
                                  ? ""
                                  : std::string(head.target().substr(head.target().find('?') + 1));
    auto host = head.find(http::field::host);
    std::string host_text = host == head.end() ? "" : std::string(host->value());
    std::string_view token;
    std::string_view route;
    const bool bridge_path = SplitBridgePath(path, &token, &route);

    Response res;
    if (!HostAllowed(host == head.end() ? nullptr : host_text.c_str(), s.port)) {
      res = Refused(to);
    } else if (bridge_path &&
               (!TokenEquals(token, s.token) ||
                !BrowserBridgeCallAllowed(std::string(head.method_string()), Source(head).source,
                                          s.app_origin, s.alt_origin))) {
      res = Refused(to);
    } else if (bridge_path && (parser.chunked() || (parser.content_length() &&
                                                    *parser.content_length() > kMaxBridgeBody))) {
      // Bodies of unknown or too great a length are not read at all.
      res = Refused(to, http::status::payload_too_large);
    } else {
      http::read(socket, buffer, parser, ec);
      if (ec) return;
      Request req = parser.release();
      if (bridge_path && route == kEventsRoute) {
        res = Reply(to, http::status::ok);
        res.set(http::field::cache_control, "no-store");
        s.events.Serve(socket, res);
        return;
      }
      if (bridge_path) {
        std::string reply = s.bridge->Handle(std::string(route), query, req.body());
        res = Reply(to, http::status::ok);
        for (const auto& [name, value] : core::kBridgeReplyHeaders) res.set(name, value);
        res.set(http::field::cache_control, "no-store");
        res.body() = std::move(reply);
      } else {
        res = ServePage(s, to, req, path);
      }
    }
    res.prepare_payload();
    http::write(socket, res, ec);
    if (ec || !res.keep_alive()) return Close(socket);
  }
}

// With `instance` (the desktop start) the page opens in the default browser
// now and again whenever the program is started while it runs.
int Serve(int port, SingleInstance* instance) {
  Server s;
  s.token = NewLaunchToken();
  if (s.token.empty()) return -1;
  s.bridge = std::make_unique<core::Bridge>(s.platform);

  asio::io_context io;
  tcp::acceptor acceptor(io);
  boost::system::error_code ec;
  tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
  acceptor.open(at.protocol(), ec);
  // Bursts of connections (a page opening many at once) must not overflow
  // the accept queue.
  if (!ec) acceptor.bind(at, ec);
  if (!ec) acceptor.listen(1024, ec);
  if (ec) {
    (void)std::fprintf(stderr, "cannot listen on 127.0.0.1:%d: %s\n", port, ec.message().c_str());
    return -1;
  }
  s.port = acceptor.local_endpoint().port();
  s.app_origin = "http://127.0.0.1:" + std::to_string(s.port);
  s.alt_origin = "http://localhost:" + std::to_string(s.port);
  s.platform.SetHooks(
      {[](int code) { std::exit(code); },
       [&s](const std::string& name, const std::string& arg) { s.events.Post(name, arg); }});
  std::printf("ZAV POS is serving on %s/\n", s.app_origin.c_str());
  (void)std::fflush(stdout);
  if (instance) {
    const std::string page = s.app_origin + "/";
    instance->Listen([&s, page] {
      std::printf("ZAV POS was started again: opening %s\n", page.c_str());
      (void)std::fflush(stdout);
      s.platform.OpenUri(page);
    });
    s.platform.OpenUri(page);
  }
  for (;;) {
    tcp::socket socket(io);
    acceptor.accept(socket, ec);
    if (ec) continue;
    std::thread([&s, sock = std::move(socket)]() mutable {
      ServeConnection(s, std::move(sock));
    }).detach();
  }
}

}  // namespace

int RunBrowserMode(int port) { return Serve(port, nullptr); }

// No window on Windows yet: the desktop start (the Start-menu entry) serves
// the application and opens it in the default browser. A second start
// leaves that to the running one and ends quietly.
int RunDesktop(const DesktopOptions& options) {
  SingleInstance instance(identity::kAppId);
  if (!instance.IsPrimary()) return 0;
  int port = options.port;
#ifdef ZAV_TEST_BUILD
  // A test build started by an installer under test cannot be given
  // --port; ZAV_TEST_ANY_PORT=1 keeps it off the shared usual port.
  const char* any = std::getenv("ZAV_TEST_ANY_PORT");
  if (any && std::string_view(any) == "1") port = 0;
#endif
  return Serve(port, &instance);
}

}  // namespace zav::shell
