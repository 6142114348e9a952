// Who may talk to the host. Pure checks, shared by the desktop schemes and
// the browser-mode server.
#pragma once

#include <string>
#include <string_view>

namespace zav::shell {

// Desktop window: a bridge request is admitted when it carries no Origin
// (the web view's own navigations and some engines' same-origin requests) or
// exactly one of the application's origins.
bool OriginAllowed(const char* origin, std::string_view app_origin,
                   std::string_view alt_origin = {});

// What a browser says about who asked for a resource; each is null when the
// request did not carry that header.
struct RequestSource {
  const char* sec_fetch_site = nullptr;
  const char* origin = nullptr;
  const char* referer = nullptr;
};

// Browser mode: a resource carrying the launch token (the bridge script) goes
// only to the application's own page. Refused when Sec-Fetch-Site is there
// and not "same-origin", or when Origin or Referer names another origin. A
// request with none of them (a local tool, not a web page) is served.
bool OwnPageRequest(const RequestSource& source, std::string_view app_origin,
                    std::string_view alt_origin = {});

// Browser mode: a bridge call is a POST whose Origin is exactly one of the
// application's origins; a missing Origin (image loads, plain form posts
// from elsewhere) is refused, and so is a cross-site Sec-Fetch-Site.
bool BrowserBridgeCallAllowed(std::string_view method, const RequestSource& source,
                              std::string_view app_origin, std::string_view alt_origin = {});

// Browser mode binds 127.0.0.1 only; a Host header naming anything but
// this server (a rebinding attack's domain) is refused.
bool HostAllowed(const char* host, int port);

// A fresh random token for this launch (hex). Throws nothing; returns empty
// when the system has no random source.
std::string NewLaunchToken();

// Compares without leaking the position of the first difference.
bool TokenEquals(std::string_view a, std::string_view b);

// Splits "/zavbridge/<token>/<route>" into token and route path ("/route").
// False when `path` is not a bridge path.
bool SplitBridgePath(std::string_view path, std::string_view* token, std::string_view* route);

inline constexpr std::string_view kServeBridgePrefix = "/zavbridge/";

}  // namespace zav::shell
