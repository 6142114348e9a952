// Serialises work on one key (a file name) while other keys go ahead, so two
// writers of the same file never share its temporary file.
//
// Thread rules: any thread. A Guard must be released on the thread that took it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace zav::core {

class KeyedMutex {
 public:
  class Guard {
   public:
    Guard(KeyedMutex& owner, std::string key);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    KeyedMutex& owner_;
    std::string key_;
  };

  // Blocks until no other Guard holds `key`.
  Guard Lock(std::string key) { return {*this, std::move(key)}; }

 private:
  std::mutex mu_;
  std::condition_variable released_;
  std::set<std::string> busy_;  // keys held right now
};

}  // namespace zav::core
