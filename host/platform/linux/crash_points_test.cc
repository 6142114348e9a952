// The host process killed with SIGKILL at a random step of a large write
// (any byte of the data, the sync, the rename, the folder sync): the final
// file must hold the old content or the new, never a torn or empty file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>

#include "core/bridge.h"
#include "core/test_support.h"

namespace zav::core {
namespace {

using testing::FakePlatform;
using testing::FaultFs;
using testing::ScratchDir;
using testing::Slurp;
using testing::Spit;

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;

std::string Content(char tag, size_t size) {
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

void Stream(Bridge& b, const std::string& name, const std::string& content) {
  b.Handle("/exportBegin", "n=" + name, "");
  for (size_t at = 0; at < content.size(); at += 256 * kKiB) {
    b.Handle("/exportAppend", "", std::string_view(content).substr(at, 256 * kKiB));
  }
  b.Handle("/exportEnd", "", "");
}

const Scenario kScenarios[] = {
    {"rcPut", "ZAV_Recovery/sales_0001.json",
     [](Bridge& b, const std::string& c) { b.Handle("/rcPut", "n=sales_0001.json", c); }},
    {"legacyWrite", "ZAV_Live_Recovery.json",
     [](Bridge& b, const std::string& c) { b.Handle("/legacyWrite", "", c); }},
    {"stream", "ZAV_ENTERPRISES_BACKUP_2026-01-02.json",
     [](Bridge& b, const std::string& c) {
       Stream(b, "ZAV_ENTERPRISES_BACKUP_2026-01-02.json", c);
     }},
};

TEST(CrashPoints, KilledWritersLeaveOldOrNewNeverTorn) {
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
    for (int round = 0; round < 25; ++round) {
      // About three writes' worth of steps, so deaths land in the first,
      // a middle and a later write, and between them.
      const long kill_at = std::uniform_int_distribution<long>(0, 170)(rng);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        FaultFs fs;
        fs.piece = 64 * kKiB;
        long steps = 0;
        fs.on_step = [&] {
          if (steps++ == kill_at) (void)std::raise(SIGKILL);
        };
        Bridge bridge(platform, fs);
        for (int i = 0; i < 1000; ++i) sc.write(bridge, next[i % 2]);
        _exit(3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << sc.name;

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

}  // namespace
}  // namespace zav::core
