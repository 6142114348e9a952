/*
 * Keeps daily backups in a folder whose path is read from the configuration whenever it is needed,
 * so a new choice applies from the next Begin, list or removal. Names are checked against the
 * dated pattern before the export stream or the plain folder acts on them. A backup is written by
 * Begin, then Append for each piece, then End, or Abort to give it up.
 */
#include "core/backup_folder.h"

#include <nlohmann/json.hpp>

#include "core/recovery_store.h"
#include "core/safe_name.h"
#include "core/utf8.h"

namespace zav::core {

bool IsDailyBackupName(std::string_view name) { return IsDatedJsonName(name, kDailyBackupPrefix); }

BackupFolder::BackupFolder(platform::Platform& platform, ConfigStore& config, FileSystem& fs)
    : platform_(platform), config_(config), fs_(fs), stream_(fs), folder_(fs, kStreamTempSuffix) {}

bool BackupFolder::ChooseFolder() {
  std::optional<std::string> chosen = platform_.PickFolder(kBackupPickerTitle);
  // Invalid UTF-8 is refused up front because the JSON library throws by default when it
  // serialises such text.
  if (!chosen || chosen->empty() || !IsValidUtf8(*chosen)) return false;
  return config_.Update([&](nlohmann::json& c) { c[kBackupFolderKey] = *chosen; }).ok();
}

std::string BackupFolder::FolderName() {
  std::string dir = config_.GetText(kBackupFolderKey);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  size_t slash = dir.rfind('/');
  // "/media/usb/" was trimmed to "/media/usb" and gives "usb"; the root "/" is returned whole,
  // since nothing follows its slash.
  return slash == std::string::npos || dir.size() == 1 ? dir : dir.substr(slash + 1);
}

Status BackupFolder::Dir(std::string* dir) {
  *dir = config_.GetText(kBackupFolderKey);
  if (dir->empty()) return Status::Refused("no backup folder is chosen", "");
  FileKind kind;
  if (Status s = fs_.Inspect(*dir, &kind); !s.ok()) return s;
  // A link is accepted without looking at its target here.
  if (kind != FileKind::kDirectory && kind != FileKind::kLink) {
    return Status::Refused("not a folder", *dir);
  }
  return Status::Ok();
}

Status BackupFolder::Begin(std::string_view name) {
  if (!IsDailyBackupName(name) || !folder_.Accepts(name)) {
    return Status::Refused("not a daily backup name", name);
  }
  std::string dir;
  if (Status s = Dir(&dir); !s.ok()) return s;
  return stream_.Begin(dir, std::string(name));
}

Status BackupFolder::Append(std::string_view piece) { return stream_.Append(piece); }
Status BackupFolder::End() { return stream_.End(); }
void BackupFolder::Abort() { stream_.Abort(); }

std::optional<std::string> BackupFolder::ListJson() {
  std::string dir;
  std::vector<std::string> names;
  if (!Dir(&dir).ok() || !folder_.List(dir, &names).ok()) return std::nullopt;
  // If nothing survives the filter the reply is "[]", which stays distinct from the nullopt of an
  // unreadable folder.
  std::erase_if(names, [](const std::string& n) { return !IsDailyBackupName(n); });
  return nlohmann::json(names).dump();
}

Status BackupFolder::Remove(std::string_view name) {
  if (!IsDailyBackupName(name)) return Status::Refused("not a daily backup name", name);
  std::string dir;
  if (Status s = Dir(&dir); !s.ok()) return s;
  return folder_.Remove(dir, name);
}

}  // namespace zav::core
