// The disk on Win32. New files are made with CREATE_NEW (never over an
// existing entry or through a link), replaced with MoveFileExW and
// MOVEFILE_WRITE_THROUGH so the rename is on the disk when it returns, and a
// reparse point (a symbolic link or junction) counts as a link.
#include <windows.h>
// FileSystem has a method of that name.
#undef CreateFile

#include <cerrno>
#include <filesystem>

#include "core/fs.h"
#include "platform/windows/wide.h"

namespace zav::core {
namespace {

using platform::windows::ErrnoFromWin32;
using platform::windows::Narrow;
using platform::windows::Widen;

// Reads the thread's last error, so it has to run before any other Win32 call, CloseHandle
// included, can overwrite it.
Status LastError(std::string_view what, const std::string& path) {
  return Status::FromErrno(ErrnoFromWin32(GetLastError()), what, path);
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Owns the handle from construction on. INVALID_HANDLE_VALUE marks it closed: Append and Sync then
// fail with EBADF, while another Close succeeds and does nothing.
class WinWritableFile final : public WritableFile {
 public:
  WinWritableFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  // An error from closing is lost here, so a caller that needs to know calls Close itself first.
  ~WinWritableFile() override { (void)Close(); }

  Status Append(std::string_view data) override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status::FromErrno(EBADF, "write", path_);
    while (!data.empty()) {
      // WriteFile takes a 32-bit length, so large data goes in pieces of at most 1 GiB. Without
      // the cap the cast would turn 5 GiB into 1 GiB.
      DWORD piece = static_cast<DWORD>(std::min<size_t>(data.size(), 1 << 30));
      DWORD written = 0;
      if (!WriteFile(handle_, data.data(), piece, &written, nullptr)) {
        return LastError("write", path_);
      }
      data.remove_prefix(written);
    }
    return Status::Ok();
  }

  Status Sync() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status::FromErrno(EBADF, "fsync", path_);
    if (!FlushFileBuffers(handle_)) return LastError("fsync", path_);
    return Status::Ok();
  }

  Status Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status::Ok();
    BOOL ok = CloseHandle(handle_);
    // Cleared even when CloseHandle fails, so the destructor does not close the same handle again.
    handle_ = INVALID_HANDLE_VALUE;
    if (!ok) return LastError("close", path_);
    return Status::Ok();
  }

 private:
  HANDLE handle_;
  std::string path_;
};

class WinFs final : public FileSystem {
 public:
  // Others may read the file while it is being written, but not write, rename or delete it, so it
  // must be closed before Rename can move it. `file` is set only on success.
  Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>* file) override {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError("create", path);
    *file = std::make_unique<WinWritableFile>(h, path);
    return Status::Ok();
  }

  // Fills `content` only once the whole file has been read; on failure it stays as it was. With
  // kRefuse the open stops at a link instead of following it, so the attributes read below are the
  // link's own.
  Status ReadFile(const std::string& path, Links links, std::string* content) override {
    DWORD flags =
        FILE_ATTRIBUTE_NORMAL | (links == Links::kRefuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    // Backup semantics lets a folder open too, so it is refused as "not a
    // file" like anything else that is not one.
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError("open", path);
    BY_HANDLE_FILE_INFORMATION info;
    // The checks ask the open handle, not the path, so they speak of the very file that is read
    // afterwards.
    if (!GetFileInformationByHandle(h, &info)) {
      // The status is made before CloseHandle, which could change the last error.
      Status failed = LastError("stat", path);
      CloseHandle(h);
      return failed;
    }
    if (links == Links::kRefuse && IsLink(info.dwFileAttributes)) {
      CloseHandle(h);
      return Status::FromErrno(ELOOP, "open", path);
    }
    // The file type check also turns away pipes and consoles, which can be opened by name as well.
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
        GetFileType(h) != FILE_TYPE_DISK) {
      CloseHandle(h);
      return Status::Refused("not a file", path);
    }
    std::string out;
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!::ReadFile(h, buf, sizeof buf, &n, nullptr)) {
        Status failed = LastError("read", path);
        CloseHandle(h);
        return failed;
      }
      if (n == 0) break;
      out.append(buf, n);
    }
    CloseHandle(h);
    *content = std::move(out);
    return Status::Ok();
  }

  // Replaces `entries` on success and leaves them alone when the folder cannot be opened. The
  // order is whatever the file system gives.
  Status ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileExW(Widen(JoinPath(path, "*")).c_str(), FindExInfoBasic, &found,
                                FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return LastError("opendir", path);
    std::vector<DirEntry> out;
    do {
      std::string name = Narrow(found.cFileName);
      if (name == "." || name == "..") continue;
      // The attributes are those of the entry itself, so a link is not regular even when it leads
      // to a plain file.
      bool regular = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                                FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
      out.push_back({std::move(name), regular});
    } while (FindNextFileW(h, &found));
    FindClose(h);
    *entries = std::move(out);
    return Status::Ok();
  }

  // GetFileAttributesW does not follow links, so one whose target is gone still counts as a link.
  // The link test comes before the folder test because a link to a folder carries both attributes.
  Status Inspect(const std::string& path, FileKind* kind) override {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD error = GetLastError();
      // A missing path is an answer, given as kMissing with Ok. Other errors, such as denied
      // access, leave the kind unknown and are returned.
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return Status::FromErrno(ErrnoFromWin32(error), "lstat", path);
      }
      *kind = FileKind::kMissing;
    } else if (IsLink(attributes)) {
      *kind = FileKind::kLink;
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *kind = FileKind::kDirectory;
    } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
      *kind = FileKind::kOther;
    } else {
      *kind = FileKind::kRegular;
    }
    return Status::Ok();
  }

  // Copying is not allowed as a fallback, so a move to another volume fails instead of being done
  // in steps. The error names `from` even when `to` is the cause.
  Status Rename(const std::string& from, const std::string& to) override {
    if (!MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return LastError("rename", from);
    }
    return Status::Ok();
  }

  Status Remove(const std::string& path) override {
    std::wstring wide = Widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // A link to a folder is itself a folder entry on Windows.
    bool folder_link = attributes != INVALID_FILE_ATTRIBUTES && IsLink(attributes) &&
                       (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // RemoveDirectoryW takes away the link and leaves its target alone. A real folder goes to
    // DeleteFileW, which refuses it, so this method removes no folders.
    if (!(folder_link ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str()))) {
      return LastError("unlink", path);
    }
    return Status::Ok();
  }

  // Judged by the outcome: a folder that is there at the end is success, whether it was just made
  // or existed before. Otherwise any error from create_directories is reported as ENOTDIR.
  Status CreateDirs(const std::string& path) override {
    std::error_code ec;
    std::filesystem::create_directories(Widen(path), ec);
    std::error_code probe;
    if (std::filesystem::is_directory(Widen(path), probe)) return Status::Ok();
    return Status::FromErrno(ec ? ENOTDIR : ENOENT, "mkdir", path);
  }

  // MOVEFILE_WRITE_THROUGH has already put each rename on the disk; Win32
  // has no way to flush a folder's entries on their own.
  Status SyncDir(const std::string& path) override {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError("open", path);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return Status::FromErrno(ENOTDIR, "open", path);
    return Status::Ok();
  }
};

}  // namespace

// Made on the first call, which the language keeps to one thread, and never deleted, so it still
// works while other static objects are being destroyed.
FileSystem& SystemFileSystem() {
  static auto* fs = new WinFs;
  return *fs;
}

}  // namespace zav::core
