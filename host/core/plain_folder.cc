/*
 * Checks a name by one rule, joins it to the folder and passes the work to the file system or the
 * durable writer. Write and Remove take the same per-path lock, so inside one PlainFolder a
 * removal cannot fall between the steps of a write. Read and List take no lock.
 */
#include "core/plain_folder.h"

#include "core/durable_write.h"
#include "core/safe_name.h"
#include "core/utf8.h"

namespace zav::core {

PlainFolder::PlainFolder(FileSystem& fs, std::string temp_suffix)
    : fs_(fs), temp_suffix_(std::move(temp_suffix)) {}

bool PlainFolder::Accepts(std::string_view name) const {
  return IsSafeName(name) && IsValidUtf8(name) && !name.ends_with(temp_suffix_);
}

Status PlainFolder::Write(const std::string& dir, std::string_view name, std::string_view content) {
  if (!Accepts(name)) return Status::Refused("not a plain file name", name);
  std::string target(name);
  // The key is the full path, so equal names in two folders do not wait for each other.
  auto guard = writes_.Lock(JoinPath(dir, target));
  return WriteDurably(fs_, dir, target + temp_suffix_, target, content);
}

Status PlainFolder::Read(const std::string& dir, std::string_view name, std::string* content) {
  if (!Accepts(name)) return Status::Refused("not a plain file name", name);
  return fs_.ReadFile(JoinPath(dir, name), Links::kRefuse, content);
}

Status PlainFolder::Remove(const std::string& dir, std::string_view name) {
  if (!Accepts(name)) return Status::Refused("not a plain file name", name);
  std::string path = JoinPath(dir, name);
  auto guard = writes_.Lock(path);
  FileKind kind;
  if (Status s = fs_.Inspect(path, &kind); !s.ok()) return s;
  if (kind == FileKind::kMissing) return Status::Ok();
  if (kind != FileKind::kRegular) return Status::Refused("not a plain file", path);
  Status s = fs_.Remove(path);
  // Another program may remove the file after the inspection; it is gone either way, so NotFound
  // counts as success.
  return s.IsNotFound() ? Status::Ok() : s;
}

Status PlainFolder::List(const std::string& dir, std::vector<std::string>* names) {
  std::vector<DirEntry> entries;
  if (Status s = fs_.ListDir(dir, &entries); !s.ok()) return s;
  // Cleared only once the listing has succeeded, so a failure leaves the caller's vector
  // untouched.
  names->clear();
  for (DirEntry& e : entries) {
    // Names the page could not ask for (with a backslash) are still shown.
    if (e.regular && IsValidUtf8(e.name) && !e.name.ends_with(temp_suffix_)) {
      names->push_back(std::move(e.name));
    }
  }
  return Status::Ok();
}

}  // namespace zav::core
