/*
 * Downloads one URL with libcurl, passing the body to a FetchSink piece by piece. HttpGet blocks;
 * during curl_easy_perform curl calls OnBody and OnProgress on the same thread, and both work on
 * the Transfer on HttpGet's stack. Its flags later tell a sink failure from a network one.
 */
#include "core/update_fetch.h"

#include <curl/curl.h>

#include <mutex>

namespace zav::core {

namespace {

struct Transfer {
  CURL* curl;
  FetchSink& sink;
  const std::atomic<bool>& cancel;
  bool begun = false;
  bool sink_failed = false;
};

// Runs on the first body bytes, when the headers have been read and the length is known. begun is
// set first, so a Begin that failed is not called again.
bool BeginOnce(Transfer& t) {
  if (t.begun) return true;
  t.begun = true;
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // An unknown length is -1 in curl and reaches the sink as 0.
  if (!t.sink.Begin(length > 0 ? static_cast<uint64_t>(length) : 0)) t.sink_failed = true;
  return !t.sink_failed;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  if (!BeginOnce(t)) return CURL_WRITEFUNC_ERROR;
  if (!t.sink.Data(std::string_view(data, n))) {
    t.sink_failed = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

int OnProgress(void* user, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
               curl_off_t /*ulnow*/) {
  // A nonzero result aborts the transfer. curl also calls this while no data arrives, so a stalled
  // download can be cancelled.
  return static_cast<Transfer*>(user)->cancel.load() ? 1 : 0;
}

}  // namespace

FetchResult HttpGet(const std::string& url, const FetchLimits& limits, FetchSink& sink,
                    const std::atomic<bool>& cancel) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  CURL* curl = curl_easy_init();
  if (!curl) return FetchResult::kFailed;
  Transfer t{curl, sink, cancel};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for timeouts, which does not work well with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, limits.read_size);
  // A status of 400 or above fails the transfer, so an error page does not reach the sink as
  // content.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Without this curl does not call OnProgress, and cancel would go unseen.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  CURLcode code = curl_easy_perform(curl);
  // An empty body never reaches OnBody; the sink still hears of the start.
  if (code == CURLE_OK) BeginOnce(t);
  curl_easy_cleanup(curl);

  // A refusing sink and a cancel both make curl return an error, so they are sorted out before
  // code is looked at. A cancel set just after a complete download still gives kCancelled.
  if (t.sink_failed) return FetchResult::kSinkFailed;
  if (cancel.load()) return FetchResult::kCancelled;
  return code == CURLE_OK ? FetchResult::kOk : FetchResult::kFailed;
}

}  // namespace zav::core
