// DeferredRemovals.
#include "fs/deferred_removals.h"

#include <algorithm>
#include <utility>

#include "base/log.h"
#include "fs/durable_content.h"
#include "fs/staged_delete.h"

namespace velmor::fs {

// Gathers entries under a mutex and hands them as one batch to a worker thread, which removes them
// in the order noted. The mutex covers entries_ but not worker_, so start and wait must not run at
// the same time. Waiting here also matters because destroying a joinable std::thread ends the
// process.
DeferredRemovals::~DeferredRemovals() { wait(); }

void DeferredRemovals::add(std::filesystem::path entry, std::filesystem::path keep) {
  std::lock_guard lock(mutex_);
  const bool noted = std::any_of(entries_.begin(), entries_.end(),
                                 [&](const Entry& noted) { return noted.path == entry; });
  // For a repeated entry the first keep stands.
  if (!noted) entries_.push_back(Entry{std::move(entry), std::move(keep)});
}

void DeferredRemovals::start(platform::FileOps& ops) {
  std::vector<Entry> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(entries_);
  }
  if (entries.empty()) return;
  // One removal thread at a time: a later start() waits for the earlier one.
  wait();
  // ops is held by reference and must outlive the worker.
  worker_ = std::thread([entries = std::move(entries), &ops] {
    for (const Entry& entry : entries) {
      if (!entry.keep.empty()) make_durable(entry.keep, ops);
      if (auto removed = remove_snapshot(entry.path, ops); !removed) {
        logger("velmor_lib")->warn("{}", removed.error().text);
      }
    }
  });
}

void DeferredRemovals::wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace velmor::fs
