// DeferredRemovals.
#include "fs/deferred_removals.h"

#include <utility>

#include "base/log.h"
#include "fs/staged_delete.h"

namespace velmor::fs {

DeferredRemovals::~DeferredRemovals() { wait(); }

void DeferredRemovals::add(std::filesystem::path entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

void DeferredRemovals::start(platform::FileOps& ops) {
  std::vector<std::filesystem::path> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(entries_);
  }
  if (entries.empty()) return;
  // One removal thread at a time: a later start() waits for the earlier one.
  wait();
  worker_ = std::thread([entries = std::move(entries), &ops] {
    for (const std::filesystem::path& entry : entries) {
      if (auto removed = remove_snapshot(entry, ops); !removed) {
        logger("velmor_lib")->warn("{}", removed.error().text);
      }
    }
  });
}

void DeferredRemovals::wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace velmor::fs
