/*
 * Keeps the held keys in one shared set; a guard waits until its key is absent, and its destructor
 * takes the key out.
 */
#include "core/keyed_mutex.h"

namespace zav::core {

KeyedMutex::Guard::Guard(KeyedMutex& owner, std::string key) : owner_(owner), key_(std::move(key)) {
  std::unique_lock lock(owner_.mu_);
  owner_.released_.wait(lock, [&] { return !owner_.busy_.contains(key_); });
  owner_.busy_.insert(key_);
}

KeyedMutex::Guard::~Guard() {
  {
    std::lock_guard lock(owner_.mu_);
    owner_.busy_.erase(key_);
  }
  // Waiters for different keys share one condition, so waking just one could pick a thread whose
  // key is still held.
  owner_.released_.notify_all();
}

}  // namespace zav::core
