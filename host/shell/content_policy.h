// The Content-Security-Policy of the index document, the same in the desktop
// window and in browser mode: scripts only from the application itself and
// the inline script and markup handlers the build hashed (never
// 'unsafe-inline' for script), connections only to itself, the bridge and
// the outside services the page is configured for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config_store.h"
#include "core/connect_origins.h"

namespace zav::shell {

// `bridge_origin`: the bridge's origin where it is not the page's own
// (desktop: zavbridge://localhost); empty in browser mode. `script_hashes`
// is the build's list of hash sources.
std::string ContentPolicy(std::string_view script_hashes, std::string_view bridge_origin,
                          const std::vector<std::string>& outside);

// ContentPolicy() with the build's hashes and the configured origins
// (core/connect_origins.h); `allow_loopback`: tests' http://127.0.0.1 ones.
std::string IndexContentPolicy(core::ConfigStore& config, std::string_view bridge_origin,
                               bool allow_loopback);

}  // namespace zav::shell
