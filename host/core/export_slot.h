// The single streamed-export slot: one large file written piece by piece to
// "<name>.part" and renamed to "<name>" only when it is complete, so an
// interrupted export never leaves a truncated final file.
//
// Thread rules: any thread. Every operation holds the slot's one lock for its
// whole duration, so pieces land in the order the requests take the lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/fs.h"

namespace zav::core {

class ExportSlot {
 public:
  explicit ExportSlot(FileSystem& fs);
  ~ExportSlot();

  // Makes `dir`/`name`.part afresh (a leftover file or link there is
  // removed, never written through). A stream still open is closed and its
  // ".part" file left on disk. When the file cannot be created the open
  // stream, if any, stays open. `name` must already be an accepted name.
  Status Begin(const std::string& dir, const std::string& name);
  // Fails when no stream is open or the write failed. After a failed write
  // the stream is spoiled: its ".part" file is deleted at once (a full disk
  // gets its space back) and every later Append and the End fail.
  Status Append(std::string_view data);
  // Syncs, closes and renames the ".part" file over the final name. Fails
  // when no stream was open, a piece was lost, or it could not be made
  // durable; the ".part" file is then deleted and the final file keeps its
  // previous content.
  Status End();
  // Closes the stream and deletes its ".part" file; harmless when none.
  void Abort();

  // Runs `fn` under the slot's lock after dropping an open stream whose
  // ".part" file is `part_path`, so a writer that reuses that temporary
  // name neither interleaves with the stream nor has the stream write into
  // the file it has just renamed into place.
  template <typename Fn>
  auto WithPartPathReleased(const std::string& part_path, Fn fn) {
    std::lock_guard lock(mu_);
    if (stream_ && stream_->part_path == part_path) stream_.reset();
    return fn();
  }

 private:
  struct Stream {
    std::string dir;
    std::string part_path;
    std::string final_path;
    std::unique_ptr<WritableFile> file;
    Status spoiled;  // why an Append failed; OK while every piece landed
  };

  FileSystem& fs_;
  std::mutex mu_;
  std::unique_ptr<Stream> stream_;
};

}  // namespace zav::core
