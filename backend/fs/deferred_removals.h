// Hidden leftovers of a killed command that nothing reads again (half-written content under a
// name only start-up recovery knows) are removed after start-up instead of during it: removing a
// copy of thousands of files must not hold up the first window or the first command. Each entry
// has a unique name, so nothing a new command writes can be met by the removal.
#pragma once

#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/file_ops.h"

namespace velmor::fs {

class DeferredRemovals {
 public:
  DeferredRemovals() = default;
  DeferredRemovals(const DeferredRemovals&) = delete;
  DeferredRemovals& operator=(const DeferredRemovals&) = delete;
  // Waits for the removals, as a program that ends must not leave them half done.
  ~DeferredRemovals();

  // Notes an entry to remove: a real folder with everything below it, anything else itself.
  // Links inside are unlinked, never followed. When the entry is the last other copy of content
  // that now stands at `keep`, `keep` is written to storage (make_durable) before the entry goes.
  // An entry noted twice is removed once.
  void add(std::filesystem::path entry, std::filesystem::path keep = {});

  // Removes the noted entries on a thread of their own. A failure is logged; the entry stays for
  // the next start to meet again. Entries noted afterwards wait for the next start().
  void start(platform::FileOps& ops = platform::system_file_ops());

  // Returns once the removals started so far are done.
  void wait();

 private:
  std::mutex mutex_;
  struct Entry {
    std::filesystem::path path;
    std::filesystem::path keep;  // empty when nothing has to be made durable first
  };
  std::vector<Entry> entries_;
  std::thread worker_;
};

}  // namespace velmor::fs
