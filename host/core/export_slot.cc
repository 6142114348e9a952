/*
 * Keeps at most one open stream, which Begin sets up, Append feeds and End or Abort takes away.
 * The first failed Append is remembered in the stream, so End cannot rename an incomplete file
 * into place.
 */
#include "core/export_slot.h"

#include "core/durable_write.h"

namespace zav::core {

ExportSlot::ExportSlot(FileSystem& fs) : fs_(fs) {}
ExportSlot::~ExportSlot() = default;

Status ExportSlot::Begin(const std::string& dir, const std::string& name) {
  std::lock_guard lock(mu_);
  // Built aside, so a failed creation leaves the current stream untouched.
  auto next = std::make_unique<Stream>();
  next->dir = dir;
  next->final_path = JoinPath(dir, name);
  next->part_path = next->final_path + ".part";
  if (Status s = CreateFreshFile(fs_, next->part_path, &next->file); !s.ok()) return s;
  stream_ = std::move(next);
  return Status::Ok();
}

Status ExportSlot::Append(std::string_view data) {
  std::lock_guard lock(mu_);
  if (!stream_) return Status::Refused("no export is open", "");
  if (!stream_->spoiled.ok()) return stream_->spoiled;
  Status s = stream_->file->Append(data);
  if (!s.ok()) {
    // A file missing a piece must never become the backup; drop it now.
    stream_->spoiled = s;
    (void)stream_->file->Close();
    (void)fs_.Remove(stream_->part_path);
  }
  return s;
}

Status ExportSlot::End() {
  std::lock_guard lock(mu_);
  if (!stream_) return Status::Refused("no export is open", "");
  // Taken out of the slot first, so the slot is empty whether or not the commit succeeds, and a
  // failed End cannot be retried.
  std::unique_ptr<Stream> s = std::move(stream_);
  Status done = s->spoiled;
  // Skipped for a spoiled stream, whose first write error is returned instead.
  if (done.ok()) done = CommitDurably(fs_, *s->file, s->dir, s->part_path, s->final_path);
  if (done.ok()) return done;
  (void)s->file->Close();
  (void)fs_.Remove(s->part_path);
  return done;
}

void ExportSlot::Abort() {
  std::lock_guard lock(mu_);
  if (!stream_) return;
  std::unique_ptr<Stream> s = std::move(stream_);
  (void)s->file->Close();
  (void)fs_.Remove(s->part_path);
}

}  // namespace zav::core
