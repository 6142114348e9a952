// Crash points on Linux: the doomed writer is a forked child that raises
// SIGKILL on itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/crash_scenarios.h"

namespace zav::core {
namespace {

TEST(CrashPoints, KilledWritersLeaveOldOrNewNeverTorn) {
  testing::CheckCrashPoints(
      25, [](testing::FakePlatform& platform, const testing::Scenario& sc, long kill_at) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          testing::WriteUntilKilled(platform, sc, kill_at, [] { (void)std::raise(SIGKILL); });
          _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << sc.name;
      });
}

}  // namespace
}  // namespace zav::core
