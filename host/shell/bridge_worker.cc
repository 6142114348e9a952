#include "shell/bridge_worker.h"

#include <thread>

#include "platform/linux/linux_platform.h"

namespace zav::shell {

void RunBridgeRequest(core::Bridge& bridge, std::string path, std::string query,
                      std::function<std::string()> read_body,
                      std::function<void(std::string)> done) {
  std::thread([&bridge, path = std::move(path), query = std::move(query),
               read_body = std::move(read_body), done = std::move(done)]() mutable {
    std::string body = read_body ? read_body() : std::string();
    platform::PostToMainThread(
        [done = std::move(done), reply = bridge.Handle(path, query, body)]() mutable {
          done(std::move(reply));
        });
  }).detach();
}

}  // namespace zav::shell
