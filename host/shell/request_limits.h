// Bounds on what a browser-mode client may make the server hold are in
// shell/request_bounds.h; this is their libsoup side. The body is kept
// once, in the string the bridge is handed, not in libsoup's buffers.
//
// Thread rules: main context only.
#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <memory>
#include <string>

#include "shell/request_bounds.h"

namespace zav::shell {

// True when the request declares a body larger than `limit` or sends a
// body of unknown length; it is then answered 413 and its body skipped.
// Otherwise the body goes, piece by piece, into one string that TakeBody()
// hands over once the request is complete.
bool RefuseOversizedBody(SoupServerMessage* msg, uint64_t limit = kMaxBridgeBody);

// The body collected for `msg` (empty when none was); call once.
std::shared_ptr<std::string> TakeBody(SoupServerMessage* msg);

// Closes `msg`'s connection unless its request is complete within the
// deadline. Call when the request starts.
void StartRequestDeadline(SoupServerMessage* msg, unsigned seconds = kRequestDeadlineSeconds);

}  // namespace zav::shell
