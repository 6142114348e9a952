// The update on Windows through the real parts: the node test
// (test/windows/update.test.js) serves the packages from its own HTTP server
// on 127.0.0.1 and names the cases; each runs the whole flow here, WinHTTP
// into the private download folder, the digest and the signature, and
// CreateProcessW, and what the page heard is written back for the node test
// to judge together with what the started installer recorded.
#include "core/update_installer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/fs.h"
#include "core/test_support.h"
#include "core/update_file.h"
#include "platform/windows/wide.h"
#include "platform/windows/windows_platform.h"

namespace zav::core {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// What the page and the program's end would have heard.
class Outcome {
 public:
  platform::WindowsPlatform::Hooks Hooks() {
    return {[this](int code) { Add(&quits_, code); },
            [this](const std::string& name, const std::string& arg) {
              Add(&calls_, json::array({name, json::parse(arg)}));
            }};
  }
  // Until the download's last word: a failure, or the quit after the start.
  bool Wait() {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 120s, [&] {
      return !quits_.empty() || (!calls_.empty() && calls_.back()[0] == "zavUpdFail");
    });
  }
  json Json() {
    std::lock_guard lock(mu_);
    return {{"calls", calls_}, {"quits", quits_}};
  }

 private:
  void Add(json* to, json value) {
    std::lock_guard lock(mu_);
    to->push_back(std::move(value));
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  json calls_ = json::array();
  json quits_ = json::array();
};

TEST(WindowsUpdate, RunsTheCasesTheServerGives) {
  const char* cases_file = std::getenv("ZAV_TEST_UPDATE_CASES");
  const char* results_file = std::getenv("ZAV_TEST_UPDATE_RESULTS");
  if (!cases_file || !results_file) GTEST_SKIP() << "no update server was given";
  std::optional<std::string> text = testing::Slurp(cases_file);
  ASSERT_TRUE(text.has_value()) << cases_file;
  json results = json::array();
  for (const json& c : json::parse(*text)) {
    SCOPED_TRACE(c["name"].get<std::string>());
    Outcome outcome;
    platform::WindowsPlatform platform;
    platform.SetHooks(outcome.Hooks());
    {
      UpdateInstaller installer(platform);
      installer.Start(c["url"], c["sha256"], c["sig"]);
      ASSERT_TRUE(outcome.Wait()) << "the download never finished";
    }  // joins the download thread
    std::string path = JoinPath(PrivateUpdateDir(platform.TempDir()), platform.UpdateFileName());
    json result = outcome.Json();
    result["name"] = c["name"];
    result["path"] = path;
    result["left"] =
        GetFileAttributesW(platform::windows::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    results.push_back(std::move(result));
  }
  testing::Spit(results_file, results.dump());
}

}  // namespace
}  // namespace zav::core
