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

namespace zav::shell {

// The one place the outside origins the page may connect to are read from:
// the configuration file's "connectOrigins" (the cloud store and update
// manifest hosts). Only https origins ("https://host[:port]") count; the
// page uses none today, so the list is empty until a feature stores them.
std::vector<std::string> OutsideConnectOrigins(core::ConfigStore& config);

// "https://host[:port]" with a host of letters, digits, dots and dashes.
bool IsHttpsOrigin(std::string_view origin);

// `bridge_origin`: the bridge's origin where it is not the page's own
// (desktop: zavbridge://localhost); empty in browser mode. `script_hashes`
// is the build's list of hash sources.
std::string ContentPolicy(std::string_view script_hashes, std::string_view bridge_origin,
                          const std::vector<std::string>& outside);

// ContentPolicy() with the build's hashes and the configured origins.
std::string IndexContentPolicy(core::ConfigStore& config, std::string_view bridge_origin);

}  // namespace zav::shell
