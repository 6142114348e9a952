// One running program per user on Win32: a named mutex in the session's
// Local\ namespace, with the user's SID in its name, decides the primary; a
// named pipe of the same name, made by the primary alone (its first
// instance), local clients only, with the default DACL (only this user,
// the administrators and the system may write to it), carries the knock of
// a later start.
#include "shell/single_instance.h"

#include <windows.h>
// windows.h first: sddl.h builds on it.
#include <sddl.h>

#include <thread>
#include <vector>

#include "platform/windows/wide.h"

namespace zav::shell {

namespace {

// The SID of the user this process runs as, as text; empty when unknown.
std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buf(size);
  std::wstring out;
  LPWSTR text = nullptr;
  if (size > 0 && GetTokenInformation(token, TokenUser, buf.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) {
    out = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return out;
}

// Connects to the primary's pipe and lets go: the connection is the knock.
// Only identification is allowed to the pipe's server, so one planted by
// someone else cannot act as us.
void Knock(const std::wstring& pipe) {
  for (int tries = 0; tries < 2; ++tries) {
    HANDLE h = CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return;
    }
    // Busy with another start: wait for the primary to take the next one.
    if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(pipe.c_str(), 5000)) return;
  }
}

}  // namespace

struct SingleInstance::System {
  HANDLE mutex = nullptr;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;
  std::thread listener;

  // Each start that connects is answered with `on_activate`, until `stop`.
  void Serve(const std::function<void()>& on_activate) const {
    HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!connected) return;
    for (;;) {
      OVERLAPPED wait{};
      wait.hEvent = connected;
      ResetEvent(connected);
      bool knocked = ConnectNamedPipe(pipe, &wait) || GetLastError() == ERROR_PIPE_CONNECTED;
      if (!knocked && GetLastError() == ERROR_IO_PENDING) {
        HANDLE either[] = {connected, stop};
        DWORD n = 0;
        if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) {
          CancelIo(pipe);
          GetOverlappedResult(pipe, &wait, &n, TRUE);
          break;
        }
        knocked = GetOverlappedResult(pipe, &wait, &n, FALSE);
      }
      if (!knocked && GetLastError() != ERROR_NO_DATA) break;
      // ERROR_NO_DATA: the start knocked and left before we looked.
      DisconnectNamedPipe(pipe);
      on_activate();
    }
    CloseHandle(connected);
  }
};

SingleInstance::SingleInstance(const std::string& app_id) : system_(std::make_unique<System>()) {
  std::wstring sid = UserSid();
  std::wstring name = platform::windows::Widen(app_id) + L"-" + sid;
  System& s = *system_;
  if (!sid.empty()) s.mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
  if (!s.mutex) {
    primary_ = true;  // nowhere safe to coordinate: behave as the only one
    return;
  }
  const std::wstring pipe = L"\\\\.\\pipe\\" + name;
  // Abandoned: the last primary ended without letting go, and we follow it.
  DWORD got = WaitForSingleObject(s.mutex, 0);
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
    Knock(pipe);
    return;
  }
  primary_ = true;
  // Made now, so a start that comes before Listen() is heard once it runs.
  s.pipe = CreateNamedPipeW(
      pipe.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64, 0, nullptr);
}

SingleInstance::~SingleInstance() {
  System& s = *system_;
  if (s.stop) SetEvent(s.stop);
  if (s.listener.joinable()) s.listener.join();
  if (s.stop) CloseHandle(s.stop);
  if (s.pipe != INVALID_HANDLE_VALUE) CloseHandle(s.pipe);
  if (s.mutex) {
    if (primary_) ReleaseMutex(s.mutex);
    CloseHandle(s.mutex);
  }
}

void SingleInstance::Listen(std::function<void()> on_activate) {
  System& s = *system_;
  if (!primary_ || s.pipe == INVALID_HANDLE_VALUE || s.listener.joinable()) return;
  s.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!s.stop) return;
  s.listener = std::thread([&s, activate = std::move(on_activate)] { s.Serve(activate); });
}

}  // namespace zav::shell
