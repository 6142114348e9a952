// Bounds on what a browser-mode client may make the server hold.
//
// Bodies: the largest body the page sends is an rcPut of one 500-record
// recovery file or an export piece of 1 MiB characters (at most 3 MiB as
// UTF-8, plus the record that crossed the mark); a raw print is a few MiB of
// base64 at most. kMaxBridgeBody leaves ample room above those, and anything
// declared larger is answered 413 before a byte of it is read. The body is
// kept once, in the string the bridge is handed, not in libsoup's buffers.
//
// Time: a connection that has not sent a whole request within kRequestDeadline
// (slow senders, idle keep-alive connections) is closed.
//
// Thread rules: main context only.
#pragma once

#include <libsoup/soup.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zav::shell {

inline constexpr uint64_t kMaxBridgeBody = 64ULL * 1024 * 1024;
inline constexpr unsigned kRequestDeadlineSeconds = 30;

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
