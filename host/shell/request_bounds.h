// Bounds on what a browser-mode client may make the server hold, the same
// for every server.
//
// Bodies: the largest body the page sends is an rcPut of one 500-record
// recovery file or an export piece of 1 MiB characters (at most 3 MiB as
// UTF-8, plus the record that crossed the mark); a raw print is a few MiB of
// base64 at most. kMaxBridgeBody leaves ample room above those, and anything
// declared larger is answered 413 before a byte of it is read.
//
// Time: a connection that has not sent a whole request within kRequestDeadline
// (slow senders, idle keep-alive connections) is closed.
#pragma once

#include <cstdint>

namespace zav::shell {

inline constexpr uint64_t kMaxBridgeBody = 64ULL * 1024 * 1024;
inline constexpr unsigned kRequestDeadlineSeconds = 30;

}  // namespace zav::shell
