// Test doubles for the core's unit tests: a scratch folder, a platform whose
// folders live in it, and a file system that fails or crashes on request.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "core/fs.h"
#include "platform/platform.h"

namespace zav::core::testing {

class ScratchDir {
 public:
  // A fresh folder under the temp folder; create_directory fails on a name
  // already taken, so two tests never share one.
  ScratchDir() {
    std::random_device seed;
    for (;;) {
      std::filesystem::path dir =
          std::filesystem::temp_directory_path() / ("zav-core-" + std::to_string(seed()));
      if (std::filesystem::create_directory(dir)) {
        path_ = dir.generic_string();
        return;
      }
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  [[nodiscard]] const std::string& path() const { return path_; }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// A path from UTF-8 text: as it stands where paths are bytes, decoded where
// they are UTF-16.
inline std::filesystem::path FsPath(const std::string& utf8) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return utf8;
  } else {
    return std::u8string(utf8.begin(), utf8.end());
  }
}

inline std::optional<std::string> Slurp(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void Spit(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(FsPath(path).parent_path());
  std::ofstream(FsPath(path), std::ios::binary) << data;
}

// For names and links that some file systems cannot hold (bytes that are
// not UTF-8, quotes on Windows, links under wine): false, saying so, when
// this one cannot, so the test leaves out only that case.
inline bool CannotHere(const char* what, const std::string& path) {
  std::printf("not on this file system: %s: %s\n", what, path.c_str());
  return false;
}

inline bool TrySpit(const std::string& path, const std::string& data) {
  try {
    Spit(path, data);
  } catch (const std::exception&) {
    return CannotHere("the name", path);
  }
  return Slurp(path) == data || CannotHere("the name", path);
}

inline bool MakeLink(const std::string& target, const std::string& at) {
  std::error_code ec;
  std::filesystem::create_directories(FsPath(at).parent_path(), ec);
  if (std::filesystem::is_directory(FsPath(target), ec)) {
    std::filesystem::create_directory_symlink(FsPath(target), FsPath(at), ec);
  } else {
    std::filesystem::create_symlink(FsPath(target), FsPath(at), ec);
  }
  return std::filesystem::is_symlink(FsPath(at), ec) || CannotHere("a symbolic link", at);
}

// Folders under one scratch root; records what the core asked of it.
class FakePlatform : public platform::Platform {
 public:
  explicit FakePlatform(std::string root) : root_(std::move(root)) {}

  std::string DocumentsDir() override { return root_ + "/home/Documents"; }
  std::string ConfigDir() override { return root_ + "/home/.config"; }
  std::string TempDir() override { return root_ + "/tmp"; }

  std::optional<std::string> PickFolder(const std::string& title) override {
    std::lock_guard lock(mu);
    picker_titles.push_back(title);
    return pick_result;
  }
  std::string ListPrintersJson() override { return printers_json; }
  void SetDefaultPrinter(const std::string& name) override {
    std::lock_guard lock(mu);
    default_printer_calls.push_back(name);
  }
  platform::RawPrintResult RawPrint(const std::string& /*printer*/, const std::string& /*doc_name*/,
                                    std::string_view /*bytes*/) override {
    return {true, ""};
  }
  void SetNextPrintPage(const std::optional<platform::PageSetup>& page) override {
    std::lock_guard lock(mu);
    print_pages.push_back(page);
  }
  bool OpenUri(const std::string& uri) override {
    std::lock_guard lock(mu);
    opened.push_back(uri);
    return true;
  }
  bool StartProcess(const std::string& /*path*/,
                    const std::vector<std::string>& /*args*/) override {
    return true;
  }
  void RunScriptInWindow(const std::string& /*script*/) override {}
  void Quit(int /*code*/) override {}

  std::string ConfigFile() { return ConfigDir() + "/com.zav.pos.desktop/zav-config.json"; }

  std::mutex mu;
  std::optional<std::string> pick_result;
  std::vector<std::string> picker_titles;
  std::vector<std::string> default_printer_calls;
  std::vector<std::optional<platform::PageSetup>> print_pages;
  std::vector<std::string> opened;
  std::string printers_json = "[]";

 private:
  std::string root_;
};

// The steps of a durable write that FaultFs::FailStep can fail, in order.
inline constexpr const char* kWriteSteps[] = {"create", "append", "sync", "rename"};

// Passes every call to the real disk unless a hook says to fail it; a failed
// step reports `fail_errno` (a full disk unless told otherwise). Writes go
// down in small pieces with `on_step` called before each piece and each
// other operation, so a test can stop the process at any byte.
class FaultFs : public FileSystem {
 public:
  std::function<bool(const std::string&path)> fail_create, fail_append, fail_sync, fail_remove;
  std::function<bool(const std::string& from, const std::string& to)> fail_rename;
  std::function<void()> on_step;
  size_t piece = 1 << 20;
  int fail_errno = ENOSPC;

  // Fails `step` (one of kWriteSteps) for every path ending in `suffix`; a
  // rename is matched by the path it renames from.
  void FailStep(std::string_view step, const std::string& suffix) {
    auto match = [suffix](const std::string& path) { return path.ends_with(suffix); };
    if (step == "create") fail_create = match;
    if (step == "append") fail_append = match;
    if (step == "sync") fail_sync = match;
    if (step == "rename") {
      fail_rename = [match](const std::string& from, const std::string&) { return match(from); };
    }
  }

  void Reset() {
    fail_create = fail_append = fail_sync = fail_remove = nullptr;
    fail_rename = nullptr;
    on_step = nullptr;
  }

  Status CreateFile(const std::string& path, std::unique_ptr<WritableFile>* file) override {
    Step();
    if (fail_create && fail_create(path)) return Failed("create", path);
    std::unique_ptr<WritableFile> real;
    if (Status s = base_.CreateFile(path, &real); !s.ok()) return s;
    *file = std::make_unique<File>(*this, path, std::move(real));
    return Status::Ok();
  }
  Status ReadFile(const std::string& path, Links links, std::string* content) override {
    return base_.ReadFile(path, links, content);
  }
  Status ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    return base_.ListDir(path, entries);
  }
  Status Inspect(const std::string& path, FileKind* kind) override {
    return base_.Inspect(path, kind);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    Step();
    if (fail_rename && fail_rename(from, to)) return Failed("rename", from);
    return base_.Rename(from, to);
  }
  Status Remove(const std::string& path) override {
    if (fail_remove && fail_remove(path)) return Failed("unlink", path);
    return base_.Remove(path);
  }
  Status CreateDirs(const std::string& path) override { return base_.CreateDirs(path); }
  Status SyncDir(const std::string& path) override {
    Step();
    return base_.SyncDir(path);
  }

 private:
  class File : public WritableFile {
   public:
    File(FaultFs& fs, std::string path, std::unique_ptr<WritableFile> real)
        : fs_(fs), path_(std::move(path)), real_(std::move(real)) {}
    Status Append(std::string_view data) override {
      if (fs_.fail_append && fs_.fail_append(path_)) return fs_.Failed("write", path_);
      while (!data.empty()) {
        fs_.Step();
        size_t n = std::min(data.size(), fs_.piece);
        if (Status s = real_->Append(data.substr(0, n)); !s.ok()) return s;
        data.remove_prefix(n);
      }
      return Status::Ok();
    }
    Status Sync() override {
      fs_.Step();
      if (fs_.fail_sync && fs_.fail_sync(path_)) return fs_.Failed("fsync", path_);
      return real_->Sync();
    }
    Status Close() override { return real_->Close(); }

   private:
    FaultFs& fs_;
    std::string path_;
    std::unique_ptr<WritableFile> real_;
  };

  Status Failed(std::string_view what, const std::string& path) const {
    return Status::FromErrno(fail_errno, what, path);
  }
  void Step() const {
    if (on_step) on_step();
  }

  FileSystem& base_ = SystemFileSystem();
};

}  // namespace zav::core::testing
