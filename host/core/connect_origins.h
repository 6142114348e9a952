// The outside origins the page may connect to, one per purpose (the cloud
// store, the update manifest), kept in the configuration file: the per-purpose
// map under "connectOriginsFor" and the policy's list under "connectOrigins".
// Removing one purpose's origin leaves the others.
//
// Thread rules: as ConfigStore (any thread; it locks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config_store.h"
#include "core/status.h"

namespace zav::core {

// "https://host[:port]" with a host of letters, digits, dots and dashes.
bool IsHttpsOrigin(std::string_view origin);

// An origin the page may be let to reach: https, or with `allow_loopback`
// (tests only) "http://127.0.0.1:PORT".
bool IsConnectOrigin(std::string_view origin, bool allow_loopback);

// True for the purposes an origin may be kept for: "cloud", "updates".
bool IsConnectPurpose(std::string_view purpose);

// Keeps `origin` for `purpose`, or forgets the purpose's origin when it is
// empty. The caller has checked both.
Status SetConnectOrigin(ConfigStore& config, const std::string& purpose, const std::string& origin);

// The policy's list, each entry checked again as it is read.
std::vector<std::string> ConnectOrigins(ConfigStore& config, bool allow_loopback);

}  // namespace zav::core
