// The installer's download file. It lives in a folder of its own inside the
// temp folder that only this user may enter, and is created fresh with no
// access for others, so nobody else can swap or change what gets started.
//
// Defined by the platform layer.
//
// Thread rules: one InstallerFile belongs to one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zav::core {

// "<temp_dir>/zav-update-<user>", created for this user alone when missing. Empty when it
// cannot be made, or exists as something other than a folder of this user
// that no one else may use.
std::string PrivateUpdateDir(const std::string& temp_dir);

// The whole downloaded file, read without following a link; nullopt when
// it cannot be read.
std::optional<std::string> ReadInstallerFile(const std::string& path);

// Removes the file at `path` if there is one; failures are silent. The
// path is UTF-8, as every path here is (the C library's remove() would
// read it in the system's code page on Windows).
void RemoveInstallerFile(const std::string& path);

class InstallerFile {
 public:
  InstallerFile() = default;
  ~InstallerFile();
  InstallerFile(const InstallerFile&) = delete;
  InstallerFile& operator=(const InstallerFile&) = delete;

  // Removes `path` and creates it anew, 0600, refusing to follow a link.
  bool Create(const std::string& path);
  [[nodiscard]] bool is_open() const { return handle_ != kClosed; }
  bool Write(std::string_view bytes);
  // Size on disk; -1 when it cannot be read.
  [[nodiscard]] int64_t Size() const;
  // Closes the file; with `executable` it is first made 0700.
  bool Close(bool executable);

 private:
  // A file descriptor or a HANDLE, as the platform keeps it.
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;
};

}  // namespace zav::core
