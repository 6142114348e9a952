// The host process killed at a random step of a large write (any byte of the
// data, the sync, the rename, the folder sync): the final file must hold the
// old content or the new, never a torn or empty file. The writes and the
// check are here; each platform's test kills a process its own way.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "core/bridge.h"
#include "core/test_support.h"

namespace zav::core::testing {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;

inline std::string Content(char tag, size_t size) {
  std::string s = std::string(R"({"tag":")") + tag + R"(","rows":[)";
  while (s.size() + 3 < size) s += "\"" + std::string(1, tag) + "\",";
  s += "0]}";
  return s;
}

struct Scenario {
  const char* name;
  std::string final_rel;  // under the default base folder
  std::function<void(Bridge&, const std::string&)> write;
};

inline void Stream(Bridge& b, const std::string& name, const std::string& content) {
  b.Handle("/exportBegin", "n=" + name, "");
  for (size_t at = 0; at < content.size(); at += 256 * kKiB) {
    b.Handle("/exportAppend", "", std::string_view(content).substr(at, 256 * kKiB));
  }
  b.Handle("/exportEnd", "", "");
}

inline const Scenario kScenarios[] = {
    {"rcPut", "ZAV_Recovery/sales_0001.json",
     [](Bridge& b, const std::string& c) { b.Handle("/rcPut", "n=sales_0001.json", c); }},
    {"legacyWrite", "ZAV_Live_Recovery.json",
     [](Bridge& b, const std::string& c) { b.Handle("/legacyWrite", "", c); }},
    {"stream", "ZAV_ENTERPRISES_BACKUP_2026-01-02.json",
     [](Bridge& b, const std::string& c) {
       Stream(b, "ZAV_ENTERPRISES_BACKUP_2026-01-02.json", c);
     }},
};

// Deaths drawn from 0 to this many steps: about three writes' worth, so they
// land in the first, a middle and a later write, and between them.
inline constexpr long kCrashSteps = 170;

// In the doomed process: writes over and over through a FaultFs whose
// `on_step` kills the process at step `kill_at`; never returns normally.
inline void WriteUntilKilled(platform::Platform& platform, const Scenario& sc, long kill_at,
                             const std::function<void()>& die) {
  FaultFs fs;
  fs.piece = 64 * kKiB;
  long steps = 0;
  fs.on_step = [&] {
    if (steps++ == kill_at) die();
  };
  const std::string next[2] = {Content('a', 3 * kMiB), Content('b', 2 * kMiB)};
  Bridge bridge(platform, fs);
  for (int i = 0; i < 1000; ++i) sc.write(bridge, next[i % 2]);
}

// Runs `rounds` deaths at random steps of each scenario. `run_doomed` runs
// WriteUntilKilled(platform, scenario, kill_at, ...) in a process of its own
// and fails the test unless that process was killed.
inline void CheckCrashPoints(
    int rounds, const std::function<void(FakePlatform&, const Scenario&, long)>& run_doomed) {
  const std::string old_content = Content('o', 900 * kKiB);
  const std::string next[2] = {Content('a', 3 * kMiB), Content('b', 2 * kMiB)};
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));

  for (const Scenario& sc : kScenarios) {
    ScratchDir scratch;
    FakePlatform platform(scratch.path());
    const std::string final_path = platform.DocumentsDir() + "/ZAV_Backup/" + sc.final_rel;
    Spit(final_path, old_content);
    int saw_new = 0;
    for (int round = 0; round < rounds; ++round) {
      const long kill_at = std::uniform_int_distribution<long>(0, kCrashSteps)(rng);
      run_doomed(platform, sc, kill_at);
      if (::testing::Test::HasFatalFailure()) return;

      std::optional<std::string> got = Slurp(final_path);
      ASSERT_TRUE(got.has_value()) << sc.name << " round " << round;
      const bool whole = *got == old_content || *got == next[0] || *got == next[1];
      ASSERT_TRUE(whole) << sc.name << " killed at step " << kill_at << ": " << got->size()
                         << " bytes, torn or empty";
      saw_new += *got != old_content;
    }
    // The deaths must not all have come before the first rename.
    EXPECT_GT(saw_new, 0) << sc.name;

    // What a death leaves behind never stops the next write.
    Bridge after(platform);
    sc.write(after, next[0]);
    EXPECT_EQ(Slurp(final_path), next[0]) << sc.name;
    EXPECT_EQ(after.Handle("/rcList", "", "").find(".tmp"), std::string::npos);
  }
}

}  // namespace zav::core::testing
