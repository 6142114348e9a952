// The bridge protocol: route table and dispatch. Transport (custom scheme or
// browser-mode HTTP) and access checks live in the shell; this takes an
// already-admitted request and returns the reply text.
//
// Thread rules: Handle() blocks and may run on many worker threads at once;
// never call it on the UI thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace zav::core {

// Reply headers, in the order they are sent. The status is always 200.
inline constexpr std::array<std::pair<const char*, const char*>, 4>
    kBridgeReplyHeaders = {{
        {"Access-Control-Allow-Origin", "*"},
        {"Access-Control-Allow-Methods", "POST, GET, OPTIONS"},
        {"Access-Control-Allow-Headers", "*"},
        {"Content-Type", "text/plain; charset=utf-8"},
    }};

class Bridge {
 public:
  explicit Bridge(platform::Platform& platform);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // `path` is the request path ("/ping"), `query` the text after "?" (may be
  // empty), `body` the raw request body.
  std::string Handle(std::string_view path, std::string_view query,
                     std::string_view body);

 private:
  platform::Platform& platform_;
};

}  // namespace zav::core
