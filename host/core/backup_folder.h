// The daily backup folder: a folder the user picked for the automatic
// backup files, remembered under its own configuration key ("backupFolder",
// apart from the recovery folder), so choosing it never moves live
// recovery. The page streams one "ZAV_AUTO_BACKUP_YYYY-MM-DD.json" at a
// time into it (a ".part" file made durable and renamed only when whole),
// lists the backup files and removes old ones. Names of any other shape
// are refused: nothing else in that folder is ever read, listed or removed.
//
// Thread rules: any thread. The stream has its own lock (ExportSlot), the
// configuration its own. ChooseFolder() blocks while the picker is open,
// so it must not run on the UI thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config_store.h"
#include "core/export_slot.h"
#include "core/fs.h"
#include "core/plain_folder.h"
#include "platform/platform.h"

namespace zav::core {

inline constexpr char kBackupFolderKey[] = "backupFolder";
inline constexpr char kBackupPickerTitle[] = "Choose Backup Folder";

inline constexpr char kDailyBackupPrefix[] = "ZAV_AUTO_BACKUP_";

// "ZAV_AUTO_BACKUP_" + four digits "-" two digits "-" two digits + ".json".
bool IsDailyBackupName(std::string_view name);

class BackupFolder {
 public:
  BackupFolder(platform::Platform& platform, ConfigStore& config, FileSystem& fs);

  // Shows the folder picker and stores the choice. False when cancelled,
  // when the picker failed or the choice could not be stored.
  bool ChooseFolder();
  // The chosen folder's last path element; empty when none is chosen.
  std::string FolderName();

  // The streamed backup file; refused without a chosen folder or for a
  // name that is not a daily backup name.
  Status Begin(std::string_view name);
  Status Append(std::string_view piece);
  Status End();
  void Abort();

  // A compact JSON array of the daily backup files (regular files only);
  // nullopt without a folder or when it cannot be read.
  std::optional<std::string> ListJson();
  // OK when the file is gone afterwards; refused for any other name.
  Status Remove(std::string_view name);

 private:
  // The stored folder; refused when none is stored or it is not a folder.
  Status Dir(std::string* dir);

  platform::Platform& platform_;
  ConfigStore& config_;
  FileSystem& fs_;
  ExportSlot stream_;
  PlainFolder folder_;
};

}  // namespace zav::core
