// The recovery folder store: the folder the user chose (or Documents/
// ZAV_Backup), its "ZAV_Recovery" subfolder of small named files, the
// streamed export into the base folder and the single legacy live file.
// Every file is replaced by a durable write-then-rename, so a reader sees
// the old content or the new and never a torn or empty file. Both folders
// keep the PlainFolder rule: no entry is followed when it is a link (the
// chosen folder itself may be one; "ZAV_Recovery" may not).
//
// Thread rules: any thread, many at once. Writes of one named file are
// serialised; the export slot has its own lock; the configuration its own.
// ChooseFolder() blocks the calling thread while the picker is open, so it
// must not run on the UI thread.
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

inline constexpr char kDefaultBaseFolder[] = "ZAV_Backup";
inline constexpr char kRecoverySubfolder[] = "ZAV_Recovery";
inline constexpr char kLegacyFileName[] = "ZAV_Live_Recovery.json";
inline constexpr char kExportPrefix[] = "ZAV_ENTERPRISES_BACKUP_";
inline constexpr char kFolderPickerTitle[] = "Select Recovery Folder";
// The temporary suffixes: of a named file, and of an export or the live file.
inline constexpr char kNamedTempSuffix[] = ".tmp";
inline constexpr char kStreamTempSuffix[] = ".part";

class RecoveryStore {
 public:
  RecoveryStore(platform::Platform& platform, ConfigStore& config, FileSystem& fs);

  // The folders, created with their parents when missing (a failure to
  // create is left for the file operation that follows to report).
  std::string BaseDir();
  std::string SubDir();

  // Shows the folder picker; stores the chosen folder. False when cancelled,
  // when the picker failed or when the choice could not be stored.
  bool ChooseFolder();

  // Named files in the subfolder. Every name must be accepted by the
  // subfolder's PlainFolder rule (a plain UTF-8 name, not ending ".tmp").
  Status Put(std::string_view name, std::string_view content);
  // The file's text; nullopt for a rejected name, a missing, linked or
  // unreadable file, or content that is not UTF-8.
  std::optional<std::string> Get(std::string_view name);
  // OK for any accepted name, whether or not a file was there; refused for
  // a link or a folder under the name.
  Status Delete(std::string_view name);
  // A compact JSON array of the subfolder's regular files (no links) with
  // UTF-8 names, without ".tmp" files, in directory order; nullopt when it
  // cannot be read.
  std::optional<std::string> ListJson();

  // The streamed export into the base folder (see ExportSlot); the name
  // must be accepted by the base folder's rule (not ending ".part").
  Status ExportBegin(std::string_view name);
  Status ExportAppend(std::string_view piece);
  Status ExportEnd();
  void ExportAbort();
  // {"size":bytes,"sha256":hex} of a finished export in the base folder,
  // so the page can confirm the file it wrote without reading it back.
  // Only "ZAV_ENTERPRISES_BACKUP_YYYY-MM-DD.json" names; nullopt for any
  // other name or a missing, linked or unreadable file.
  std::optional<std::string> ExportDigestJson(std::string_view name);

  // The single live file in the base folder, through "<name>.part".
  Status LegacyWrite(std::string_view content);
  std::optional<std::string> LegacyRead();

 private:
  // SubDir(), refused when "ZAV_Recovery" is a link or not a folder.
  Status OpenSubDir(std::string* dir);
  static std::optional<std::string> Text(const Status& read, std::string content);

  platform::Platform& platform_;
  ConfigStore& config_;
  FileSystem& fs_;
  ExportSlot export_;
  PlainFolder named_;  // ZAV_Recovery
  PlainFolder base_;   // the chosen folder: exports and the live file
};

}  // namespace zav::core
