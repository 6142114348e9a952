// The installer's download file on Win32. The user's temp folder is already
// closed to other users; the download folder under it must be a real folder,
// not a link or junction planted to send the file elsewhere.
#include "core/update_file.h"

#include <windows.h>

#include "core/fs.h"
#include "platform/windows/wide.h"

namespace zav::core {

using platform::windows::Widen;

namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

std::string PrivateUpdateDir(const std::string& temp_dir) {
  std::string dir = JoinPath(temp_dir, "zav-update");
  std::wstring wide = Widen(dir);
  if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return "";
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return "";
  }
  return dir;
}

void RemoveInstallerFile(const std::string& path) { DeleteFileW(Widen(path).c_str()); }

std::optional<std::string> ReadInstallerFile(const std::string& path) {
  HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    CloseHandle(h);
    return std::nullopt;
  }
  std::string content;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      CloseHandle(h);
      return std::nullopt;
    }
    if (n == 0) break;
    content.append(buf, n);
  }
  CloseHandle(h);
  return content;
}

InstallerFile::~InstallerFile() {
  if (handle_ != kClosed) CloseHandle(AsHandle(handle_));
}

bool InstallerFile::Create(const std::string& path) {
  if (handle_ != kClosed) return false;
  std::wstring wide = Widen(path);
  DeleteFileW(wide.c_str());
  // No sharing while it is written: nobody reads or swaps a half file.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

// Writes the file this object owns: not const in meaning.
// NOLINTNEXTLINE(readability-make-member-function-const)
bool InstallerFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
    if (!WriteFile(AsHandle(handle_), bytes.data(), piece, &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

int64_t InstallerFile::Size() const {
  LARGE_INTEGER size;
  if (handle_ == kClosed || !GetFileSizeEx(AsHandle(handle_), &size)) return -1;
  return size.QuadPart;
}

// Windows starts a program by its name, not a mode bit: `executable` asks
// nothing more here than that the bytes are on the disk.
bool InstallerFile::Close(bool executable) {
  if (handle_ == kClosed) return false;
  bool ok = !executable || FlushFileBuffers(AsHandle(handle_));
  if (!CloseHandle(AsHandle(handle_))) ok = false;
  handle_ = kClosed;
  return ok;
}

}  // namespace zav::core
