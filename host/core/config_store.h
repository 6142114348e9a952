// The host's configuration file "zav-config.json": one JSON object holding
// the recovery folder ("folder") and the printer choice ("printer", "pmode").
// Keys it does not know are kept when it is rewritten.
//
// Thread rules: all methods may be called from any thread. Every read and
// every read-modify-write holds one lock, so concurrent changes (a printer
// choice and a folder choice at the same moment) both survive.
#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "core/fs.h"

namespace zav::core {

inline constexpr char kConfigFileName[] = "zav-config.json";
inline constexpr char kRawPrintMode[] = "raw";
inline constexpr char kDriverPrintMode[] = "driver";

// The stored printer choice: the printer's name (empty when none) and the
// mode as stored, "driver" when it is missing or empty.
struct PrinterChoice {
  std::string name;
  std::string mode;
  [[nodiscard]] bool raw() const { return mode == kRawPrintMode; }
};

class ConfigStore {
 public:
  // `dir` is the program's own configuration folder; it is created on write.
  ConfigStore(FileSystem& fs, std::string dir);

  // The stored object. Missing, unreadable, invalid or non-object content
  // all read as the empty object.
  nlohmann::json Read();

  // Reads the object, lets `change` edit it and writes it back durably.
  // Fails when it cannot be written; the old file is then untouched.
  Status Update(const std::function<void(nlohmann::json&)>& change);

  // The text value of `key`, or the empty text when absent or not text.
  std::string GetText(const std::string& key);

  // "printer" and "pmode" from one read of the file.
  PrinterChoice GetPrinterChoice();

 private:
  nlohmann::json ReadLocked();

  FileSystem& fs_;
  const std::string dir_;
  std::mutex mu_;
};

}  // namespace zav::core
