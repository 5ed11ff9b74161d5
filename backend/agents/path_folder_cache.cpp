// The kept listings of PATH folders.
#include "agents/path_folder_cache.h"

#include <algorithm>

namespace velmor::agents {
namespace {

// Tells which names a PATH folder may hold and reads the folder again only when its stamp differs
// from the stored one. Reading happens outside the lock, so two threads may read the same folder,
// and the later store replaces the earlier. Views share their hash set by pointer, so emptying the
// map leaves views already handed out usable.
constexpr int64_t kCoarseTimeMargin = 2'000'000'000;

PathFolderView read_view(const platform::FolderNames& read) {
  if (!read.name_hashes) return {PathFolderView::Kind::AskEach, nullptr};
  return {PathFolderView::Kind::Listed, std::make_shared<const NameHashSet>(*read.name_hashes)};
}

// Hashes 0 and 1 become the same value, which can cause a false match but never a miss.
uint64_t stored(uint64_t hash) { return hash == 0 ? 1 : hash; }

}  // namespace

NameHashSet::NameHashSet(std::span<const uint64_t> hashes) {
  // At least half the slots stay free, so every probe ends at a free slot: 100 hashes get 256
  // slots. A power of two lets the mask replace a modulo.
  size_t size = 16;
  while (size < hashes.size() * 2) size *= 2;
  slots_.assign(size, 0);
  mask_ = size - 1;
  for (const uint64_t hash : hashes) {
    const uint64_t value = stored(hash);
    uint64_t slot = value & mask_;
    while (slots_[slot] != 0 && slots_[slot] != value) slot = (slot + 1) & mask_;
    slots_[slot] = value;
  }
}

bool NameHashSet::contains(uint64_t hash) const {
  const uint64_t value = stored(hash);
  for (uint64_t slot = value & mask_;; slot = (slot + 1) & mask_) {
    if (slots_[slot] == value) return true;
    if (slots_[slot] == 0) return false;
  }
}

bool listing_may_be_kept(int64_t changed_ns, int64_t read_at_ns) {
  const bool whole_seconds = changed_ns % 1'000'000'000 == 0;
  // A folder changed at exactly 10 s is not kept when read at 11 s, but is when read at 12 s.
  return whole_seconds ? changed_ns + kCoarseTimeMargin <= read_at_ns : changed_ns < read_at_ns;
}

PathFolderView PathFolderCache::view(const std::string& folder) {
  platform::FolderStamp stamp;
  switch (platform::folder_state(folder, stamp)) {
    case platform::FolderState::Missing:
      return {PathFolderView::Kind::Missing, nullptr};
    case platform::FolderState::Unknown:
      return {PathFolderView::Kind::AskEach, nullptr};
    case platform::FolderState::Folder:
      break;
  }
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(folder);
    if (it != entries_.end() && it->second.stamp == stamp) return it->second.view;
  }
  const std::optional<platform::FolderNames> read = platform::read_folder_names(folder);
  if (!read) return {PathFolderView::Kind::AskEach, nullptr};
  PathFolderView view = read_view(*read);
  const int64_t changed = std::max(read->stamp.mtime_ns, read->stamp.ctime_ns);
  if (listing_may_be_kept(changed, read->read_at_ns)) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxFolders && !entries_.contains(folder)) entries_.clear();
    // Stores the stamp that came with the read, since the folder may have changed after the first
    // stamp was taken.
    entries_.insert_or_assign(folder, Entry{read->stamp, view});
  }
  return view;
}

size_t PathFolderCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

PathFolderCache& process_path_folder_cache() {
  static PathFolderCache cache;
  return cache;
}

}  // namespace velmor::agents
