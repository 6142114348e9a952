/*
 * Replaces files so that a failure before the rename leaves the target as it was. WriteDurably
 * makes a fresh temporary file, fills it and hands it to CommitDurably, which piecewise writers
 * call directly.
 */
#include "core/durable_write.h"

namespace zav::core {

Status CreateFreshFile(FileSystem& fs, const std::string& path,
                       std::unique_ptr<WritableFile>* file) {
  Status removed = fs.Remove(path);
  // A missing file is the normal case; any other failure would make CreateFile fail on the
  // leftover.
  if (!removed.ok() && !removed.IsNotFound()) return removed;
  return fs.CreateFile(path, file);
}

Status CommitDurably(FileSystem& fs, WritableFile& file, const std::string& dir,
                     const std::string& tmp_path, const std::string& target_path) {
  Status synced = file.Sync();
  // Closed even when the sync failed, but the sync error is the one reported.
  Status closed = file.Close();
  if (!synced.ok()) return synced;
  if (!closed.ok()) return closed;
  if (Status s = fs.Rename(tmp_path, target_path); !s.ok()) return s;
  return fs.SyncDir(dir);
}

Status WriteDurably(FileSystem& fs, const std::string& dir, const std::string& tmp_name,
                    const std::string& target_name, std::string_view data) {
  std::string tmp = JoinPath(dir, tmp_name);
  std::unique_ptr<WritableFile> file;
  if (Status s = CreateFreshFile(fs, tmp, &file); !s.ok()) return s;
  Status s = file->Append(data);
  if (s.ok()) s = CommitDurably(fs, *file, dir, tmp, JoinPath(dir, target_name));
  if (!s.ok()) {
    (void)file->Close();
    // Gone already when only the folder sync failed.
    (void)fs.Remove(tmp);
  }
  return s;
}

}  // namespace zav::core
