/*
 * Keeps settings in one JSON file and reads that file afresh on each call, with no copy held in
 * memory. An update reads, edits and writes the object under a single lock. Readers hold the same
 * lock just for the file read and pick their values out of the returned copy.
 */
#include "core/config_store.h"

#include "core/durable_write.h"

namespace zav::core {

namespace {

constexpr char kTmpName[] = "zav-config.json.tmp";

std::string TextAt(const nlohmann::json& config, const std::string& key) {
  auto it = config.find(key);
  if (it == config.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

}  // namespace

ConfigStore::ConfigStore(FileSystem& fs, std::string dir) : fs_(fs), dir_(std::move(dir)) {}

nlohmann::json ConfigStore::ReadLocked() {
  std::string text;
  if (!fs_.ReadFile(JoinPath(dir_, kConfigFileName), Links::kFollow, &text).ok()) {
    return nlohmann::json::object();
  }
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // A failed parse yields a discarded value, which is not an object either, so this one test
  // covers broken text as well as valid JSON such as [1,2].
  if (!value.is_object()) return nlohmann::json::object();
  return value;
}

nlohmann::json ConfigStore::Read() {
  std::lock_guard lock(mu_);
  return ReadLocked();
}

std::string ConfigStore::GetText(const std::string& key) { return TextAt(Read(), key); }

PrinterChoice ConfigStore::GetPrinterChoice() {
  nlohmann::json config = Read();
  PrinterChoice choice{TextAt(config, "printer"), TextAt(config, "pmode")};
  if (choice.mode.empty()) choice.mode = kDriverPrintMode;
  return choice;
}

Status ConfigStore::Update(const std::function<void(nlohmann::json&)>& change) {
  std::lock_guard lock(mu_);
  nlohmann::json config = ReadLocked();
  // Runs with the lock held, and std::mutex is not recursive, so `change` must not call back into
  // this store.
  change(config);
  // A folder path need not be UTF-8 on Linux; never let it abort the write.
  std::string text = config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (Status s = fs_.CreateDirs(dir_); !s.ok()) return s;
  return WriteDurably(fs_, dir_, kTmpName, kConfigFileName, text);
}

}  // namespace zav::core
