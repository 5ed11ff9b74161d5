// The process-wide manifest cache: the last manifest built for each resolved folder, with the
// fingerprint (modified time, size, executable flag) of every file it listed, so that a rebuild
// reads only the content of files whose fingerprint changed. Nothing is saved; it starts empty.
//
// Thread safety: one mutex, held only while an entry pointer is copied in or out, never while a
// file is touched. It is taken inside the database lock, never the other way round. A poisoned
// mutex (a holder failed inside) turns the cache off: lookups find nothing and stores do nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/poisonable_mutex.h"
#include "records/manifest.h"
#include "skill/manifest_walk.h"

namespace velmor::skill {

// What decides that a file is unchanged. Deliberately nothing else: no change time, no inode.
struct FileFingerprint {
  ModifiedTime modified;
  uint64_t size = 0;
  bool executable = false;
  bool operator==(const FileFingerprint&) const = default;
};

// The last manifest of one folder; fingerprints[i] belongs to manifest.files[i].
struct CachedManifest {
  records::SkillManifest manifest;
  std::vector<FileFingerprint> fingerprints;
};

class ManifestCache {
 public:
  // At this many folders the next new folder empties the whole cache first.
  static constexpr size_t kMaxFolders = 4096;

  // The entry of the resolved folder `root`, or null (none, or the cache is poisoned).
  std::shared_ptr<const CachedManifest> lookup(const std::string& root);
  // Inserts or replaces the entry of `root` (nothing when poisoned).
  void store(const std::string& root, std::shared_ptr<const CachedManifest> entry);

  // The number of folders held (0 when poisoned).
  size_t size();
  // Test seam: poisons the mutex as a failing holder would.
  void TEST_poison();

 private:
  using Entries = std::unordered_map<std::string, std::shared_ptr<const CachedManifest>>;
  PoisonableMutex<Entries> entries_;
};

// The one cache of the process.
ManifestCache& process_manifest_cache();

}  // namespace velmor::skill
