/*
 * Carries host calls to the page as lines of JSON on chunked responses that stay open. Post()
 * builds a line on the caller's thread and passes it to the main thread, where Send() writes it to
 * each open response or, if there is none, queues it for the next Open(). Since only the main
 * thread touches the two lists, they need no lock.
 */
#include "shell/page_events.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/linux/linux_platform.h"

namespace zav::shell {

namespace {

// Enough for one download's last words; older ones are dropped first.
constexpr size_t kMaxWaiting = 16;

}  // namespace

PageEvents::~PageEvents() {
  // Disconnected first, so that a message that lives on cannot call OnFinished() with a destroyed
  // object.
  for (SoupServerMessage* msg : open_) {
    g_signal_handlers_disconnect_by_data(msg, this);
    g_object_unref(msg);
  }
}

void PageEvents::Open(SoupServerMessage* msg) {
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
  soup_message_headers_replace(h, "Content-Type", "application/x-ndjson; charset=utf-8");
  soup_message_headers_replace(h, "Cache-Control", "no-store");
  // This reference belongs to open_ and is given back in OnFinished() or the destructor.
  g_object_ref(msg);
  open_.push_back(msg);
  g_signal_connect(msg, "finished", G_CALLBACK(OnFinished), this);
  // An empty line first, so the page's fetch resolves at once.
  Write(msg, "\n");
  while (!waiting_.empty()) {
    Write(msg, waiting_.front());
    waiting_.pop_front();
  }
}

void PageEvents::Post(const std::string& name, const std::string& json_arg) {
  nlohmann::json arg = nlohmann::json::parse(json_arg, nullptr, /*allow_exceptions=*/false);
  std::string line = nlohmann::json{{"call", name}, {"arg", arg}}.dump() + "\n";
  platform::PostToMainThread([this, line] { Send(line); });
}

void PageEvents::Send(const std::string& line) {
  if (open_.empty()) {
    // With 16 lines waiting, the 17th pushes out the first.
    if (waiting_.size() == kMaxWaiting) waiting_.pop_front();
    waiting_.push_back(line);
    return;
  }
  for (SoupServerMessage* msg : open_) Write(msg, line);
}

void PageEvents::Write(SoupServerMessage* msg, const std::string& line) {
  soup_message_body_append(soup_server_message_get_response_body(msg), SOUP_MEMORY_COPY,
                           line.data(), line.size());
  // libsoup pauses a chunked response that has run out of data, so each append has to wake it.
  soup_server_message_unpause(msg);
}

void PageEvents::OnFinished(SoupServerMessage* msg, gpointer self) {
  auto* events = static_cast<PageEvents*>(self);
  auto at = std::find(events->open_.begin(), events->open_.end(), msg);
  if (at == events->open_.end()) return;
  events->open_.erase(at);
  g_signal_handlers_disconnect_by_data(msg, self);
  g_object_unref(msg);
}

}  // namespace zav::shell
