// Browser mode's way to the page's host callbacks (zavUpdProgress,
// zavUpdFail): the desktop window runs them as script, a browser page has no
// such door, so its bridge script opens an event stream (a POST to the
// bridge route "events", admitted like any bridge call) and the host writes
// one JSON line {"call": name, "arg": value} per callback to every open
// stream. Calls made while no stream is open are kept (a few) and handed to
// the next stream, so a refusal sent before the page's stream connects is
// not lost.
//
// Thread rules: Post() may be called from any thread; everything else on the
// main context.
#pragma once

#include <libsoup/soup.h>

#include <deque>
#include <string>
#include <vector>

namespace zav::shell {

class PageEvents {
 public:
  PageEvents() = default;
  ~PageEvents();
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;

  // Answers `msg` with a stream that stays open until the page closes it.
  void Open(SoupServerMessage* msg);
  // Queues the call for the page; `json_arg` is its argument as JSON text.
  void Post(const std::string& name, const std::string& json_arg);

 private:
  static void OnFinished(SoupServerMessage* msg, gpointer self);
  void Send(const std::string& line);
  static void Write(SoupServerMessage* msg, const std::string& line);

  std::vector<SoupServerMessage*> open_;
  std::deque<std::string> waiting_;
};

}  // namespace zav::shell
