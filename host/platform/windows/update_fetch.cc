// The installer download on WinHTTP. Redirects are WinHTTP's own, which
// stay on http and https and never go from https down to http.
#include "core/update_fetch.h"

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <memory>

#include "platform/windows/wide.h"

namespace zav::core {

namespace {

using platform::windows::Widen;

struct HandleCloser {
  void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Zero stands for an unknown length: no such header, a value too long for the buffer, or a
// character that is not a digit. Otherwise the digits are added up from the left, so "120" goes 1,
// 12, 120.
uint64_t ContentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                           text, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  uint64_t length = 0;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c < L'0' || *c > L'9') return 0;
    length = length * 10 + static_cast<uint64_t>(*c - L'0');
  }
  return length;
}

}  // namespace

// The sink hears Begin once, after a good status, then Data for each piece in order; only kOk
// means that the body ended as it should, so what the sink holds after any other result may be
// partial. The handles close in reverse order on each return: request, connection, session.
FetchResult HttpGet(const std::string& url, const FetchLimits& limits, FetchSink& sink,
                    const std::atomic<bool>& cancel) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(limits.timeout_seconds);
  std::wstring wide = Widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point into `wide` instead of
  // copying. The parts have no terminator of their own, so the strings below are built with
  // explicit lengths while `wide` is still alive.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) return FetchResult::kFailed;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return FetchResult::kFailed;
  }
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query is split off from the path and has to be put back: "/a.exe" and "?v=2" become
  // "/a.exe?v=2".
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  Handle session(WinHttpOpen(L"ZAV POS", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return FetchResult::kFailed;
  // Capped at an hour before the multiplication, so the result is at most 3,600,000 and fits in an
  // int.
  int ms = static_cast<int>(std::min<long>(limits.timeout_seconds, 3600) * 1000);
  WinHttpSetTimeouts(session.get(), ms, ms, ms, ms);
  Handle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return FetchResult::kFailed;
  DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Handle request(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!request) return FetchResult::kFailed;
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0) ||
      !WinHttpReceiveResponse(request.get(), nullptr)) {
    return cancel.load() ? FetchResult::kCancelled : FetchResult::kFailed;
  }
  DWORD status = 0;
  DWORD size = sizeof status;
  // With the number flag the status arrives as a DWORD instead of text. An error page is turned
  // away here, before the sink sees a byte of it.
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status >= 400) {
    return FetchResult::kFailed;
  }
  const uint64_t length = ContentLength(request.get());
  if (!sink.Begin(length)) return FetchResult::kSinkFailed;

  std::string buf(static_cast<size_t>(limits.read_size), '\0');
  uint64_t received = 0;
  for (;;) {
    if (cancel.load()) return FetchResult::kCancelled;
    // WinHTTP's timeouts apply to single steps, so a server sending a few bytes at a time could
    // stay within them for hours. The deadline covers the whole download.
    if (std::chrono::steady_clock::now() > deadline) return FetchResult::kFailed;
    DWORD n = 0;
    if (!WinHttpReadData(request.get(), buf.data(), static_cast<DWORD>(buf.size()), &n)) {
      return cancel.load() ? FetchResult::kCancelled : FetchResult::kFailed;
    }
    // A successful read of zero bytes is the end of the body.
    if (n == 0) break;
    received += n;
    if (!sink.Data(std::string_view(buf.data(), n))) return FetchResult::kSinkFailed;
  }
  // A body cut short of its Content-Length is a failed download.
  if (length > 0 && received != length) return FetchResult::kFailed;
  return FetchResult::kOk;
}

}  // namespace zav::core
