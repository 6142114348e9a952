#include "core/export_slot.h"

#include "core/durable_write.h"

namespace zav::core {

ExportSlot::ExportSlot(FileSystem& fs) : fs_(fs) {}
ExportSlot::~ExportSlot() = default;

bool ExportSlot::Begin(const std::string& dir, const std::string& name) {
  std::lock_guard lock(mu_);
  auto next = std::make_unique<Stream>();
  next->dir = dir;
  next->final_path = JoinPath(dir, name);
  next->part_path = next->final_path + ".part";
  next->file = fs_.CreateFile(next->part_path);
  if (!next->file) return false;
  stream_ = std::move(next);
  return true;
}

bool ExportSlot::Append(std::string_view data) {
  std::lock_guard lock(mu_);
  return stream_ && stream_->file->Append(data);
}

bool ExportSlot::End() {
  std::lock_guard lock(mu_);
  if (!stream_) return false;
  std::unique_ptr<Stream> s = std::move(stream_);
  if (CommitDurably(fs_, *s->file, s->dir, s->part_path, s->final_path)) return true;
  fs_.Remove(s->part_path);
  return false;
}

void ExportSlot::Abort() {
  std::lock_guard lock(mu_);
  if (!stream_) return;
  std::unique_ptr<Stream> s = std::move(stream_);
  s->file->Close();
  fs_.Remove(s->part_path);
}

}  // namespace zav::core
