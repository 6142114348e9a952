// Crash points on Windows: the doomed writer is this test program started
// again (CreateProcessW) to run only the writer, which ends itself with
// TerminateProcess mid-write, as a power cut or a task kill would.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/crash_scenarios.h"
#include "platform/windows/wide.h"

namespace zav::core {
namespace {

using platform::windows::Widen;

constexpr UINT kKilled = 137;

// The writer's half: does nothing unless the parent started it.
TEST(CrashPointsWriter, WritesUntilKilled) {
  const char* root = std::getenv("ZAV_CRASH_ROOT");
  if (!root) return;
  testing::FakePlatform platform(root);
  const testing::Scenario& sc = testing::kScenarios[std::atoi(std::getenv("ZAV_CRASH_SCENARIO"))];
  testing::WriteUntilKilled(platform, sc, std::atol(std::getenv("ZAV_CRASH_AT")),
                            [] { TerminateProcess(GetCurrentProcess(), kKilled); });
  FAIL() << "the writer was never killed";
}

// Starts this program as the writer and waits for its end; its exit code.
DWORD RunWriter(const std::string& root, size_t scenario, long kill_at) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=CrashPointsWriter.WritesUntilKilled";
  SetEnvironmentVariableW(L"ZAV_CRASH_ROOT", Widen(root).c_str());
  SetEnvironmentVariableW(L"ZAV_CRASH_SCENARIO", std::to_wstring(scenario).c_str());
  SetEnvironmentVariableW(L"ZAV_CRASH_AT", std::to_wstring(kill_at).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &process);
  SetEnvironmentVariableW(L"ZAV_CRASH_ROOT", nullptr);
  if (!started) return 0;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(CrashPoints, KilledWritersLeaveOldOrNewNeverTorn) {
  testing::CheckCrashPoints(
      25, [](testing::FakePlatform& platform, const testing::Scenario& sc, long kill_at) {
        // The writer's FakePlatform has the same root as ours.
        const std::string root =
            platform.TempDir().substr(0, platform.TempDir().size() - std::string("/tmp").size());
        const size_t index = &sc - testing::kScenarios;
        ASSERT_EQ(RunWriter(root, index, kill_at), kKilled) << sc.name;
      });
}

}  // namespace
}  // namespace zav::core
