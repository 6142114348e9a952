#include "core/durable_write.h"

namespace zav::core {

bool CommitDurably(FileSystem& fs, WritableFile& file, const std::string& dir,
                   const std::string& tmp_path, const std::string& target_path) {
  bool synced = file.Sync();
  bool closed = file.Close();
  if (!synced || !closed) return false;
  if (!fs.Rename(tmp_path, target_path)) return false;
  return fs.SyncDir(dir);
}

bool WriteDurably(FileSystem& fs, const std::string& dir, const std::string& tmp_name,
                  const std::string& target_name, std::string_view data) {
  std::string tmp = JoinPath(dir, tmp_name);
  auto file = fs.CreateFile(tmp);
  if (!file) return false;
  if (!file->Append(data)) return false;
  return CommitDurably(fs, *file, dir, tmp, JoinPath(dir, target_name));
}

}  // namespace zav::core
