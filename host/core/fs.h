// The core's only way to the disk, so tests can swap in a file system that
// fails a chosen write, sync or rename and still exercise every failure path.
//
// Thread rules: a FileSystem may be used from many threads at once; a
// WritableFile belongs to one thread at a time (callers lock around it).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zav::core {

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all of `data` at the end of the file.
  virtual bool Append(std::string_view data) = 0;
  // Flushes the file's data to the device.
  virtual bool Sync() = 0;
  // Closing twice is harmless; the destructor closes too.
  virtual bool Close() = 0;
};

struct DirEntry {
  std::string name;
  bool regular = false;  // a plain file, not a folder, link or device
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates `path` or truncates it. Null on failure.
  virtual std::unique_ptr<WritableFile> CreateFile(const std::string& path) = 0;
  // The whole content; nullopt when missing or unreadable.
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // Entries in the order the folder yields them, without "." and "..".
  virtual std::optional<std::vector<DirEntry>> ListDir(const std::string& path) = 0;
  // Replaces `to` when it exists.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Remove(const std::string& path) = 0;
  // Creates `path` with all missing parents; true when it exists afterwards.
  virtual bool CreateDirs(const std::string& path) = 0;
  // Makes renames and creations inside the folder durable.
  virtual bool SyncDir(const std::string& path) = 0;
};

// The real disk. Process-wide, never destroyed.
FileSystem& PosixFileSystem();

inline std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace zav::core
