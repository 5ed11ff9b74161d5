// ManifestCache.
#include "skill/manifest_cache.h"

#include <stdexcept>

namespace velmor::skill {

// Shares finished manifests between threads behind one mutex. Entries are shared pointers, so a
// caller keeps the manifest it looked up even after another thread replaces it or the map is
// emptied. Each method locks only for its own call, so between a lookup and a store another thread
// may store first and be overwritten.
std::shared_ptr<const CachedManifest> ManifestCache::lookup(const std::string& root) {
  auto entries = entries_.lock();
  if (!entries) return nullptr;
  const auto it = (*entries)->find(root);
  return it == (*entries)->end() ? nullptr : it->second;
}

void ManifestCache::store(const std::string& root, std::shared_ptr<const CachedManifest> entry) {
  auto entries = entries_.lock();
  if (!entries) return;
  // Emptied wholesale rather than evicting one entry: no bookkeeping of use on every lookup.
  if ((*entries)->size() >= kMaxFolders && !(*entries)->contains(root)) (*entries)->clear();
  (**entries)[root] = std::move(entry);
}

size_t ManifestCache::size() {
  auto entries = entries_.lock();
  return entries ? (*entries)->size() : 0;
}

void ManifestCache::TEST_poison() {
  try {
    auto entries = entries_.lock();
    // Thrown while the guard is alive, so the lock is released by unwinding.
    throw std::runtime_error("failing holder");
  } catch (const std::runtime_error&) {
  }
}

ManifestCache& process_manifest_cache() {
  static ManifestCache cache;
  return cache;
}

}  // namespace velmor::skill
