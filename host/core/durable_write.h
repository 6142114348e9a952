// The one way the host replaces a file: write a temporary file beside it,
// fsync it, rename it over the target, fsync the folder. A reader sees the
// old content or the new, never a mix, even after a crash or power loss.
#pragma once

#include <string>
#include <string_view>

#include "core/fs.h"

namespace zav::core {

// False when any step fails; the temporary file is then left for the caller
// to remove or keep, and `target` is unchanged unless the rename was done.
bool WriteDurably(FileSystem& fs, const std::string& dir, const std::string& tmp_name,
                  const std::string& target_name, std::string_view data);

// Syncs and closes `file`, then renames `tmp_path` over `target_path` and
// syncs `dir`. Used where the temporary file was written piece by piece.
bool CommitDurably(FileSystem& fs, WritableFile& file, const std::string& dir,
                   const std::string& tmp_path, const std::string& target_path);

}  // namespace zav::core
