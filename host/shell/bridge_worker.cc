#include "shell/bridge_worker.h"

#include <glib.h>

#include <thread>

namespace zav::shell {

namespace {

struct Finish {
  std::function<void(std::string)> done;
  std::string reply;
};

}  // namespace

void RunBridgeRequest(core::Bridge& bridge, std::string path, std::string query,
                      std::function<std::string()> read_body,
                      std::function<void(std::string)> done) {
  std::thread([&bridge, path = std::move(path), query = std::move(query),
               read_body = std::move(read_body), done = std::move(done)]() mutable {
    std::string body = read_body ? read_body() : std::string();
    auto* fin = new Finish{std::move(done), bridge.Handle(path, query, body)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          auto* f = static_cast<Finish*>(p);
          f->done(std::move(f->reply));
          return G_SOURCE_REMOVE;
        },
        fin, [](gpointer p) { delete static_cast<Finish*>(p); });
  }).detach();
}

}  // namespace zav::shell
