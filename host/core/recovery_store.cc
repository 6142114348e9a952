#include "core/recovery_store.h"

#include <nlohmann/json.hpp>

#include "core/durable_write.h"
#include "core/safe_name.h"
#include "core/utf8.h"

namespace zav::core {

RecoveryStore::RecoveryStore(platform::Platform& platform, ConfigStore& config, FileSystem& fs)
    : platform_(platform), config_(config), fs_(fs), export_(fs) {}

std::string RecoveryStore::BaseDir() {
  std::string dir = config_.GetText("folder");
  if (dir.empty()) dir = JoinPath(platform_.DocumentsDir(), kDefaultBaseFolder);
  fs_.CreateDirs(dir);
  return dir;
}

std::string RecoveryStore::SubDir() {
  std::string dir = JoinPath(BaseDir(), kRecoverySubfolder);
  fs_.CreateDirs(dir);
  return dir;
}

bool RecoveryStore::ChooseFolder() {
  std::optional<std::string> chosen = platform_.PickFolder(kFolderPickerTitle);
  if (!chosen || chosen->empty()) return false;
  // The path is stored as JSON text; a name JSON cannot hold exactly would
  // point every later write at some other folder.
  if (!IsValidUtf8(*chosen)) return false;
  return config_.Update([&](nlohmann::json& c) { c["folder"] = *chosen; });
}

bool RecoveryStore::Put(std::string_view name, std::string_view content) {
  if (!IsSafeName(name)) return false;
  auto guard = named_writes_.Lock(std::string(name));
  std::string dir = SubDir();
  std::string tmp = std::string(name) + ".tmp";
  if (WriteDurably(fs_, dir, tmp, std::string(name), content)) return true;
  fs_.Remove(JoinPath(dir, tmp));
  return false;
}

std::optional<std::string> RecoveryStore::ReadText(const std::string& path) {
  std::optional<std::string> text = fs_.ReadFile(path);
  if (!text || !IsValidUtf8(*text)) return std::nullopt;
  return text;
}

std::optional<std::string> RecoveryStore::Get(std::string_view name) {
  if (!IsSafeName(name)) return std::nullopt;
  return ReadText(JoinPath(SubDir(), name));
}

bool RecoveryStore::Delete(std::string_view name) {
  if (!IsSafeName(name)) return false;
  auto guard = named_writes_.Lock(std::string(name));
  fs_.Remove(JoinPath(SubDir(), name));
  return true;
}

std::optional<std::string> RecoveryStore::ListJson() {
  auto entries = fs_.ListDir(SubDir());
  if (!entries) return std::nullopt;
  nlohmann::json names = nlohmann::json::array();
  for (const DirEntry& e : *entries) {
    if (!e.regular || !IsValidUtf8(e.name) || e.name.ends_with(".tmp")) continue;
    names.push_back(e.name);
  }
  return names.dump();
}

bool RecoveryStore::ExportBegin(std::string_view name) {
  if (!IsSafeName(name)) return false;
  return export_.Begin(BaseDir(), std::string(name));
}

bool RecoveryStore::ExportAppend(std::string_view piece) { return export_.Append(piece); }
bool RecoveryStore::ExportEnd() { return export_.End(); }
void RecoveryStore::ExportAbort() { export_.Abort(); }

bool RecoveryStore::LegacyWrite(std::string_view content) {
  std::string dir = BaseDir();
  std::string part = std::string(kLegacyFileName) + ".part";
  // A stream named like the live file uses the same ".part" file.
  return export_.WithPartPathReleased(
      JoinPath(dir, part), [&] { return WriteDurably(fs_, dir, part, kLegacyFileName, content); });
}

std::optional<std::string> RecoveryStore::LegacyRead() {
  return ReadText(JoinPath(BaseDir(), kLegacyFileName));
}

}  // namespace zav::core
