// A streamed HTTP(S) GET for the installer download, defined by the platform
// layer (libcurl on Linux, WinHTTP on Windows).
//
// Thread rules: blocks the calling thread for the whole transfer; any number
// of fetches may run on different threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace zav::core {

struct FetchLimits {
  long timeout_seconds = 900;  // the whole request, body included
  long read_size = 65536;      // the most bytes handed over at once
};

class FetchSink {
 public:
  virtual ~FetchSink() = default;
  // Once, after a good status and before any body byte; `length` is the
  // Content-Length, 0 when absent or not a number. False aborts.
  virtual bool Begin(uint64_t length) = 0;
  // Each piece of the body in order. False aborts.
  virtual bool Data(std::string_view bytes) = 0;
};

enum class FetchResult {
  kOk,
  kFailed,      // transport error, timeout, status 400 or more, body cut short
  kSinkFailed,  // Begin() or Data() said no
  kCancelled,
};

// Redirects are followed, but only to http and https.
FetchResult HttpGet(const std::string& url, const FetchLimits& limits, FetchSink& sink,
                    const std::atomic<bool>& cancel);

}  // namespace zav::core
