// The one way the host replaces a file: write a temporary file beside it,
// fsync it, rename it over the target, fsync the folder. A reader sees the
// old content or the new, never a mix, even after a crash or power loss.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/fs.h"

namespace zav::core {

// Makes `path` a new, empty temporary file. Whatever a crash or someone
// else left under that name (a file, a link) is removed first and never
// written through.
Status CreateFreshFile(FileSystem& fs, const std::string& path,
                       std::unique_ptr<WritableFile>* file);

// Writes `data` to `dir`/`tmp_name` and renames it over `target_name`. On
// failure the temporary file is removed, so a full disk does not stay full,
// and `target` is unchanged unless the rename was done.
Status WriteDurably(FileSystem& fs, const std::string& dir, const std::string& tmp_name,
                    const std::string& target_name, std::string_view data);

// Syncs and closes `file`, then renames `tmp_path` over `target_path` and
// syncs `dir`. Used where the temporary file was written piece by piece; on
// failure the caller removes the temporary file.
Status CommitDurably(FileSystem& fs, WritableFile& file, const std::string& dir,
                     const std::string& tmp_path, const std::string& target_path);

}  // namespace zav::core
