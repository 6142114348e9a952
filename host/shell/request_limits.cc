/*
 * Hangs two things on a libsoup message as object data: the string its body collects in and the
 * timer that cuts off a slow sender. RefuseOversizedBody judges by the headers alone, so it has to
 * run after they are in and before the first chunk; it either answers 413 or connects OnChunk,
 * which fills the string TakeBody later shares out. StartRequestDeadline arms the timer, and
 * OnBodyComplete disarms it by clearing its key.
 */
#include "shell/request_limits.h"

namespace zav::shell {

namespace {

constexpr char kBodyKey[] = "zav-body";
constexpr char kDeadlineKey[] = "zav-deadline";

// Owned by the message under kDeadlineKey, which is why msg is a plain pointer without a
// reference. A source of 0 means no timer is pending.
struct Deadline {
  SoupServerMessage* msg;
  guint source = 0;
};

// Runs when the key is cleared or the message goes away; removing the source keeps the timer from
// firing on a deleted record.
void DropDeadline(gpointer p) {
  auto* d = static_cast<Deadline*>(p);
  if (d->source) g_source_remove(d->source);
  delete d;
}

void OnChunk(SoupServerMessage* msg, GBytes* chunk, gpointer /*data*/) {
  auto* body =
      static_cast<std::shared_ptr<std::string>*>(g_object_get_data(G_OBJECT(msg), kBodyKey));
  gsize len = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(chunk, &len));
  if (body && data) (*body)->append(data, len);
}

void OnBodyComplete(SoupServerMessage* msg, gpointer /*data*/) {
  // The whole request is in: the deadline no longer applies.
  g_object_set_data(G_OBJECT(msg), kDeadlineKey, nullptr);
}

}  // namespace

bool RefuseOversizedBody(SoupServerMessage* msg, uint64_t limit) {
  SoupMessageHeaders* h = soup_server_message_get_request_headers(msg);
  SoupEncoding encoding = soup_message_headers_get_encoding(h);
  // A request without a body counts as length 0 and passes. With the default limit, 67108864 bytes
  // are accepted and 67108865 refused.
  goffset length =
      encoding == SOUP_ENCODING_CONTENT_LENGTH ? soup_message_headers_get_content_length(h) : 0;
  bool too_large = encoding == SOUP_ENCODING_CHUNKED || encoding == SOUP_ENCODING_EOF ||
                   length < 0 || static_cast<uint64_t>(length) > limit;
  if (too_large) {
    // The server would read (and drop) the whole body before it answers, so
    // the connection is taken over: the answer goes out now and the
    // connection is closed with the body unread.
    soup_server_message_set_status(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
    GIOStream* conn = soup_server_message_steal_connection(msg);
    if (conn) {
      static constexpr char kReply[] =
          "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      g_output_stream_write_all(g_io_stream_get_output_stream(conn), kReply, sizeof kReply - 1,
                                nullptr, nullptr, nullptr);
      g_io_stream_close(conn, nullptr, nullptr);
      g_object_unref(conn);
    }
    return true;
  }
  // Object data holds only a raw pointer, so the shared_ptr itself lives on the heap. Deleting it
  // with the message leaves the string alive for whoever took a copy through TakeBody.
  auto* body = new std::shared_ptr<std::string>(std::make_shared<std::string>());
  (*body)->reserve(static_cast<size_t>(length));
  g_object_set_data_full(G_OBJECT(msg), kBodyKey, body,
                         [](gpointer p) { delete static_cast<std::shared_ptr<std::string>*>(p); });
  soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
  g_signal_connect(msg, "got-chunk", G_CALLBACK(OnChunk), nullptr);
  return false;
}

std::shared_ptr<std::string> TakeBody(SoupServerMessage* msg) {
  auto* body =
      static_cast<std::shared_ptr<std::string>*>(g_object_get_data(G_OBJECT(msg), kBodyKey));
  std::shared_ptr<std::string> out = body ? *body : std::make_shared<std::string>();
  return out;
}

void StartRequestDeadline(SoupServerMessage* msg, unsigned seconds) {
  auto* d = new Deadline{msg};
  d->source = g_timeout_add_seconds(
      seconds,
      [](gpointer p) -> gboolean {
        auto* dl = static_cast<Deadline*>(p);
        // Returning G_SOURCE_REMOVE already ends this source, so the id is cleared to keep
        // DropDeadline from removing it again.
        dl->source = 0;
        if (GSocket* sock = soup_server_message_get_socket(dl->msg)) {
          g_socket_shutdown(sock, TRUE, TRUE, nullptr);
        }
        return G_SOURCE_REMOVE;
      },
      d);
  g_object_set_data_full(G_OBJECT(msg), kDeadlineKey, d, DropDeadline);
  g_signal_connect(msg, "got-body", G_CALLBACK(OnBodyComplete), nullptr);
}

}  // namespace zav::shell
