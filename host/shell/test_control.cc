/*
 * Answers JSON lines on a Unix socket from the main loop. Each accepted connection gets a
 * Connection record that goes round from ReadNext to OnLine to Handle and back until the stream
 * ends. Window commands are answered at once, while a script is answered later from OnScriptDone,
 * so replies can come out of order and the echoed id is what pairs them with requests.
 */
#include "shell/test_control.h"

#include <gio/gunixsocketaddress.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <utility>

namespace zav::shell {

namespace {

// Holds its own references on conn and in; out is borrowed from conn and lives as long as it does.
// OnLine releases the record when reading ends.
struct Connection {
  TestControl* control;
  GSocketConnection* conn;
  GDataInputStream* in;
  GOutputStream* out;
};

void ReadNext(Connection* c);

void Reply(Connection* c, const nlohmann::json& msg) {
  // dump() without an indent escapes line breaks inside strings, so a reply stays on one line.
  std::string line = msg.dump() + "\n";
  g_output_stream_write_all(c->out, line.data(), line.size(), nullptr, nullptr, nullptr);
}

// Carries the request's id across the asynchronous call; OnScriptDone deletes it.
struct ScriptCall {
  Connection* c;
  nlohmann::json id;
};

void OnScriptDone(GObject* source, GAsyncResult* res, gpointer data) {
  auto* call = static_cast<ScriptCall*>(data);
  GError* err = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &err);
  nlohmann::json reply = {{"id", call->id}};
  if (!value) {
    reply["ok"] = false;
    reply["error"] = err ? err->message : "unknown";
  } else {
    reply["ok"] = true;
    // undefined has no JSON form, so it is reported as null.
    if (jsc_value_is_undefined(value)) {
      reply["value"] = nullptr;
    } else {
      char* json = jsc_value_to_json(value, 0);
      // Parsed back so that the result nests as JSON: a script returning {a: 1} gives
      // "value":{"a":1}, not a quoted string.
      reply["value"] = json ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
      g_free(json);
    }
    g_object_unref(value);
  }
  if (err) g_error_free(err);
  Reply(call->c, reply);
  delete call;
}

void Handle(Connection* c, const std::string& line) {
  // With exceptions off, malformed text yields a discarded value, which fails is_object() just as
  // an array or a number does. That reply has no id.
  auto req = nlohmann::json::parse(line, nullptr, false);
  if (!req.is_object()) return Reply(c, {{"ok", false}, {"error", "bad request"}});
  nlohmann::json id = req.value("id", nlohmann::json());
  // A request with both keys runs the script and ignores cmd.
  if (req.contains("script")) {
    std::string body = req["script"].get<std::string>();
    webkit_web_view_call_async_javascript_function(c->control->view(), body.c_str(), -1, nullptr,
                                                   nullptr, nullptr, nullptr, OnScriptDone,
                                                   new ScriptCall{c, id});
    return;
  }
  std::string cmd = req.value("cmd", "");
  GtkWindow* w = c->control->window();
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
  if (cmd == "iconify") {
    gtk_window_iconify(w);
    return Reply(c, {{"id", id}, {"ok", true}, {"value", nullptr}});
  }
  if (cmd == "state") {
    // An unrealized window has no GdkWindow yet; its state then counts as 0, so iconified is
    // false.
    GdkWindowState st = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
    GdkPixbuf* icon = gtk_window_get_icon(w);
    return Reply(c, {{"id", id},
                     {"ok", true},
                     {"value",
                      {{"title", gtk_window_get_title(w)},
                       {"iconified", (st & GDK_WINDOW_STATE_ICONIFIED) != 0},
                       {"active", gtk_window_is_active(w) != 0},
                       {"iconName", gtk_window_get_icon_name(w) ? gtk_window_get_icon_name(w) : ""},
                       {"iconSize", icon ? gdk_pixbuf_get_width(icon) : 0},
                       {"toplevels", g_list_length(gtk_window_list_toplevels())}}}});
  }
  Reply(c, {{"id", id}, {"ok", false}, {"error", "unknown command"}});
}

void OnLine(GObject* source, GAsyncResult* res, gpointer data) {
  auto* c = static_cast<Connection*>(data);
  gsize len = 0;
  char* line =
      g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), res, &len, nullptr);
  // Null means end of stream or a read error, and the cycle stops here. An empty line is not null
  // and gets the "bad request" reply.
  if (!line) {
    g_object_unref(c->in);
    g_object_unref(c->conn);
    delete c;
    return;
  }
  Handle(c, std::string(line, len));
  g_free(line);
  ReadNext(c);
}

void ReadNext(Connection* c) {
  g_data_input_stream_read_line_async(c->in, G_PRIORITY_DEFAULT, nullptr, OnLine, c);
}

gboolean OnIncoming(GSocketService* /*service*/, GSocketConnection* conn, GObject* /*source*/,
                    gpointer data) {
  // The service drops its reference after the signal, so the record takes one of its own to keep
  // the connection open.
  auto* c = new Connection{static_cast<TestControl*>(data), G_SOCKET_CONNECTION(g_object_ref(conn)),
                           nullptr, nullptr};
  c->in = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(conn)));
  c->out = g_io_stream_get_output_stream(G_IO_STREAM(conn));
  ReadNext(c);
  return TRUE;
}

}  // namespace

TestControl::TestControl(std::string socket_path, WebKitWebView* view, GtkWindow* window)
    : path_(std::move(socket_path)), view_(view), window_(window) {
  // A socket file left by an earlier run would make the bind fail.
  unlink(path_.c_str());
  service_ = g_socket_service_new();
  GSocketAddress* addr = g_unix_socket_address_new(path_.c_str());
  g_socket_listener_add_address(G_SOCKET_LISTENER(service_), addr, G_SOCKET_TYPE_STREAM,
                                G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
  g_object_unref(addr);
  g_signal_connect(service_, "incoming", G_CALLBACK(OnIncoming), this);
  g_socket_service_start(service_);
}

TestControl::~TestControl() {
  g_socket_service_stop(service_);
  // Stopping the service only halts accepting; the listening socket has to be closed separately.
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_object_unref(service_);
  unlink(path_.c_str());
}

}  // namespace zav::shell
