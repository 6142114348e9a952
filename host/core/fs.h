// The core's only way to the disk, so tests can swap in a file system that
// fails a chosen write, sync or rename and still exercise every failure path.
// Every step returns a Status that says why it failed.
//
// Thread rules: a FileSystem may be used from many threads at once; a
// WritableFile belongs to one thread at a time (callers lock around it).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace zav::core {

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all of `data` at the end of the file.
  virtual Status Append(std::string_view data) = 0;
  // Flushes the file's data to the device.
  virtual Status Sync() = 0;
  // Closing twice is harmless; the destructor closes too.
  virtual Status Close() = 0;
};

struct DirEntry {
  std::string name;
  bool regular = false;  // a plain file, not a folder, link or device
};

// What a path names, the last step not followed.
enum class FileKind { kMissing, kRegular, kDirectory, kLink, kOther };

// Whether the last step of a path may be a symbolic link.
enum class Links { kFollow, kRefuse };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates `path` as a new file, never through a link: fails when anything
  // (a file, a link, a folder) is already there.
  virtual Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>* file) = 0;
  // The whole content of a regular file. With Links::kRefuse a link at
  // `path` is an error rather than a way to another file.
  virtual Status ReadFile(const std::string& path, Links links, std::string* content) = 0;
  // Entries in the order the folder yields them, without "." and "..".
  virtual Status ListDir(const std::string& path, std::vector<DirEntry>* entries) = 0;
  // What `path` is, without following a link at its last step.
  virtual Status Inspect(const std::string& path, FileKind* kind) = 0;
  // Replaces `to` when it exists (a link at `to` is replaced, not followed).
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Removes the file or link at `path` (a link is removed, not followed).
  virtual Status Remove(const std::string& path) = 0;
  // Creates `path` with all missing parents; OK when it exists afterwards.
  virtual Status CreateDirs(const std::string& path) = 0;
  // Makes renames and creations inside the folder durable.
  virtual Status SyncDir(const std::string& path) = 0;
};

// The real disk, defined by the platform layer (POSIX calls on Linux,
// CreateFileW and MoveFileExW on Windows). Process-wide, never destroyed.
FileSystem& SystemFileSystem();

inline std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace zav::core
