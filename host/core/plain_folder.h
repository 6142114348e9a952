// The rule for a folder the user picked (the recovery folder, the daily
// backup folder): it is reached only by plain file names from the page, and
// nothing inside it is followed when it is a symbolic link. The folder
// itself may be a link; its entries may not. A read or a removal of a link
// is refused, a listing leaves links out, and a write goes through a fresh
// temporary file (a leftover one, file or link, is removed, never written
// through) renamed over the name.
//
// Thread rules: any thread, many at once. Writes of one file are serialised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/fs.h"
#include "core/keyed_mutex.h"

namespace zav::core {

class PlainFolder {
 public:
  // `temp_suffix` (".tmp", ".part") makes a file's temporary name; names
  // that end with it belong to the host and are refused.
  PlainFolder(FileSystem& fs, std::string temp_suffix);

  // A safe name (IsSafeName), valid UTF-8, not ending with the temporary
  // suffix.
  [[nodiscard]] bool Accepts(std::string_view name) const;
  [[nodiscard]] const std::string& temp_suffix() const { return temp_suffix_; }

  // Every operation refuses a name that Accepts() does not.
  Status Write(const std::string& dir, std::string_view name, std::string_view content);
  // NotFound when missing; refused when a link or not a regular file.
  Status Read(const std::string& dir, std::string_view name, std::string* content);
  // OK when the file is gone afterwards, also when none was there; a link
  // or a folder under the name is refused and stays.
  Status Remove(const std::string& dir, std::string_view name);
  // The regular files (no links) with UTF-8 names not ending with the
  // temporary suffix, in the order the folder yields them.
  Status List(const std::string& dir, std::vector<std::string>* names);

 private:
  FileSystem& fs_;
  std::string temp_suffix_;
  KeyedMutex writes_;  // by full path
};

}  // namespace zav::core
