// Runs one bridge request on a thread of its own and hands the reply back to
// the UI thread's main context, where the transport must finish it.
#pragma once

#include <functional>
#include <string>

#include "core/bridge.h"

namespace zav::shell {

// `read_body` runs on the worker (it may block on a stream); `done` runs on
// the main context with the reply text.
void RunBridgeRequest(core::Bridge& bridge, std::string path, std::string query,
                      std::function<std::string()> read_body,
                      std::function<void(std::string)> done);

}  // namespace zav::shell
