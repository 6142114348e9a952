/*
 * Turns page requests into operations on two folders: named files go through the subfolder, while
 * exports and the live file go through the base folder. The base folder is read from the
 * configuration on each use, so a new choice takes effect with the next operation. Named
 * operations check the name first, then open the subfolder, then act. An export is a sequence of
 * begin, append and end or abort, whose state lives in the export slot.
 */
#include "core/recovery_store.h"

#include <nlohmann/json.hpp>

#include "core/safe_name.h"
#include "core/sha256.h"
#include "core/utf8.h"

namespace zav::core {

RecoveryStore::RecoveryStore(platform::Platform& platform, ConfigStore& config, FileSystem& fs)
    : platform_(platform),
      config_(config),
      fs_(fs),
      export_(fs),
      named_(fs, kNamedTempSuffix),
      base_(fs, kStreamTempSuffix) {}

std::string RecoveryStore::BaseDir() {
  std::string dir = config_.GetText("folder");
  // The fallback is not stored, so it is worked out anew for as long as the setting is empty.
  if (dir.empty()) dir = JoinPath(platform_.DocumentsDir(), kDefaultBaseFolder);
  (void)fs_.CreateDirs(dir);
  return dir;
}

std::string RecoveryStore::SubDir() {
  std::string dir = JoinPath(BaseDir(), kRecoverySubfolder);
  (void)fs_.CreateDirs(dir);
  return dir;
}

Status RecoveryStore::OpenSubDir(std::string* dir) {
  *dir = SubDir();
  FileKind kind;
  if (Status s = fs_.Inspect(*dir, &kind); !s.ok()) return s;
  // A link here would carry every named file out of the chosen folder.
  if (kind != FileKind::kDirectory) return Status::Refused("not a plain folder", *dir);
  return Status::Ok();
}

bool RecoveryStore::ChooseFolder() {
  std::optional<std::string> chosen = platform_.PickFolder(kFolderPickerTitle);
  if (!chosen || chosen->empty()) return false;
  // The path is stored as JSON text; a name JSON cannot hold exactly would
  // point every later write at some other folder.
  if (!IsValidUtf8(*chosen)) return false;
  return config_.Update([&](nlohmann::json& c) { c["folder"] = *chosen; }).ok();
}

Status RecoveryStore::Put(std::string_view name, std::string_view content) {
  // PlainFolder checks the name again, but refusing it here keeps a bad name from creating folders
  // through OpenSubDir.
  if (!named_.Accepts(name)) return Status::Refused("not a plain file name", name);
  std::string dir;
  if (Status s = OpenSubDir(&dir); !s.ok()) return s;
  return named_.Write(dir, name, content);
}

std::optional<std::string> RecoveryStore::Text(const Status& read, std::string content) {
  // Content that is not UTF-8 is reported like a failed read, so the caller gets whole text or
  // nothing.
  if (!read.ok() || !IsValidUtf8(content)) return std::nullopt;
  return content;
}

std::optional<std::string> RecoveryStore::Get(std::string_view name) {
  if (!named_.Accepts(name)) return std::nullopt;
  std::string dir;
  std::string content;
  if (!OpenSubDir(&dir).ok()) return std::nullopt;
  // The read needs its own statement: as an argument beside std::move(content), it could run after
  // the still empty string was moved away.
  Status read = named_.Read(dir, name, &content);
  return Text(read, std::move(content));
}

Status RecoveryStore::Delete(std::string_view name) {
  if (!named_.Accepts(name)) return Status::Refused("not a plain file name", name);
  std::string dir;
  if (Status s = OpenSubDir(&dir); !s.ok()) return s;
  return named_.Remove(dir, name);
}

std::optional<std::string> RecoveryStore::ListJson() {
  std::string dir;
  std::vector<std::string> names;
  if (!OpenSubDir(&dir).ok() || !named_.List(dir, &names).ok()) return std::nullopt;
  // dump() throws on a string that is not UTF-8; List has already left such names out.
  return nlohmann::json(names).dump();
}

Status RecoveryStore::ExportBegin(std::string_view name) {
  // This folder reserves ".part" only, so "b.json.tmp" is accepted here although Put refuses it.
  if (!base_.Accepts(name)) return Status::Refused("not a plain file name", name);
  return export_.Begin(BaseDir(), std::string(name));
}

Status RecoveryStore::ExportAppend(std::string_view piece) { return export_.Append(piece); }
Status RecoveryStore::ExportEnd() { return export_.End(); }
void RecoveryStore::ExportAbort() { export_.Abort(); }

std::optional<std::string> RecoveryStore::ExportDigestJson(std::string_view name) {
  // Only the shape of the date is checked, so the prefix followed by "9999-99-99.json" passes and
  // "9999-9-99.json" does not.
  if (!IsDatedJsonName(name, kExportPrefix) || !base_.Accepts(name)) return std::nullopt;
  std::string content;
  if (!base_.Read(BaseDir(), name, &content).ok()) return std::nullopt;
  // Both values come from the same bytes in memory, so they agree even if the file is replaced
  // meanwhile.
  nlohmann::json reply = {{"size", content.size()}, {"sha256", Sha256Hex(content)}};
  return reply.dump();
}

Status RecoveryStore::LegacyWrite(std::string_view content) {
  std::string dir = BaseDir();
  // Must equal the temporary name base_.Write builds, "ZAV_Live_Recovery.json.part", or the wrong
  // path would be released.
  std::string part = std::string(kLegacyFileName) + kStreamTempSuffix;
  // A stream named like the live file uses the same ".part" file.
  return export_.WithPartPathReleased(JoinPath(dir, part),
                                      [&] { return base_.Write(dir, kLegacyFileName, content); });
}

std::optional<std::string> RecoveryStore::LegacyRead() {
  std::string content;
  Status read = base_.Read(BaseDir(), kLegacyFileName, &content);
  return Text(read, std::move(content));
}

}  // namespace zav::core
