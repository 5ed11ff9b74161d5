// build_skill_manifest: resolve, walk, sort, reuse what the cache still vouches for, hash the
// rest, store.
#include "skill/manifest.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_limit.h"
#include "base/path_text.h"
#include "base/resolve_path.h"
#include "base/utf8.h"
#include "skill/content_hash.h"
#include "skill/file_digests.h"
#include "skill/manifest_walk.h"
#include "skill/media_type.h"
#include "skill/messages.h"

namespace velmor::skill {
namespace {

namespace stdfs = std::filesystem;
using records::ManifestFile;
using records::SkillManifest;

FileFingerprint fingerprint_of(const WalkedFile& file) {
  return FileFingerprint{file.modified, file.size, file.executable};
}

std::optional<std::string> media_type_of(std::string_view resolved) {
  const auto name = path_file_name(resolved);
  return name ? media_type_for(*name) : std::nullopt;
}

// True when the cached entry vouches for every walked file, so nothing needs reading.
bool whole_manifest_reusable(const CachedManifest& cached, const std::vector<WalkedFile>& walked) {
  if (cached.manifest.files.size() != walked.size()) return false;
  for (size_t i = 0; i < walked.size(); ++i) {
    if (cached.manifest.files[i].path != walked[i].relative_path) return false;
    if (cached.fingerprints[i] != fingerprint_of(walked[i])) return false;
  }
  return true;
}

// Builds the file list; a file whose cached fingerprint still matches keeps its cached digest,
// the others are read and hashed. Both lists are sorted by path, so one forward cursor finds the
// cached entry of each file.
Result<std::vector<ManifestFile>> list_files(const stdfs::path& root,
                                             const std::vector<WalkedFile>& walked,
                                             const CachedManifest* cached) {
  std::vector<ManifestFile> files;
  files.reserve(walked.size());
  std::vector<size_t> to_read;
  static const std::vector<ManifestFile> kNone;
  const std::vector<ManifestFile>& cached_files = cached ? cached->manifest.files : kNone;
  size_t cursor = 0;
  for (size_t i = 0; i < walked.size(); ++i) {
    const WalkedFile& file = walked[i];
    ManifestFile entry;
    entry.path = file.relative_path;
    entry.mime = media_type_of(file.resolved_path);
    entry.executable = file.executable;
    while (cursor < cached_files.size() && cached_files[cursor].path < file.relative_path) {
      ++cursor;
    }
    if (cursor < cached_files.size() && cached_files[cursor].path == file.relative_path &&
        cached->fingerprints[cursor] == fingerprint_of(file)) {
      entry.blob_hash = cached_files[cursor].blob_hash;
      entry.size = file.size;
    } else {
      to_read.push_back(i);
    }
    files.push_back(std::move(entry));
  }
  auto digests = hash_walked_files(root, walked, to_read);
  if (!digests) return fail(digests.error());
  for (size_t k = 0; k < to_read.size(); ++k) {
    files[to_read[k]].blob_hash = std::move((*digests)[k].blob_hash);
    files[to_read[k]].size = (*digests)[k].size;
  }
  return files;
}

// Names that are not valid UTF-8 become U+FFFD in their texts, so "bad\xff" and "bad\xfe" would
// both be listed as "bad\uFFFD": a manifest never holds one path twice, so the build fails,
// naming the path and the system's text for an invalid character sequence.
Result<void> check_unique_paths(const stdfs::path& root, const std::vector<WalkedFile>& walked) {
  for (size_t i = 1; i < walked.size(); ++i) {
    if (walked[i].relative_path != walked[i - 1].relative_path) continue;
    std::string path = path_text(root);
    if (!path.ends_with('/')) path += '/';
    path += walked[i].relative_path;
    return fail(fmt::format(msg::kSkillDirUnreadable, path, io_error_text(EILSEQ)));
  }
  return {};
}

}  // namespace

Result<SkillManifest> build_skill_manifest(const stdfs::path& folder) {
  return build_skill_manifest(folder, process_manifest_cache());
}

Result<SkillManifest> build_skill_manifest_from_text(std::string_view folder) {
  if (exceeds_path_limit(folder)) {
    return fail(fmt::format(msg::kSkillDirUnreadable, echoed_input(lossy_utf8(folder)),
                            io_error_text(ENAMETOOLONG)));
  }
  return build_skill_manifest(stdfs::path(folder));
}

Result<SkillManifest> build_skill_manifest(const stdfs::path& folder, ManifestCache& cache) {
  const auto root = resolve_path(folder);
  if (!root) {
    return fail(fmt::format(msg::kSkillDirUnreadable, echoed_input(path_text(folder)),
                            io_error_text(root.error())));
  }
  struct stat st {};
  if (stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return fail(fmt::format(msg::kSkillPathNotDir, echoed_input(path_text(folder))));
  }
  VisitedFolders visited;
  std::vector<WalkedFile> walked;
  if (auto r = walk_skill_folder(*root, *root, visited, walked); !r) return fail(r.error());
  // Bytewise order of the path texts (std::string compares as unsigned bytes).
  std::stable_sort(walked.begin(), walked.end(), [](const WalkedFile& a, const WalkedFile& b) {
    return a.relative_path < b.relative_path;
  });
  if (auto unique = check_unique_paths(*root, walked); !unique) return fail(unique.error());

  const std::shared_ptr<const CachedManifest> cached = cache.lookup(root->native());
  if (cached && whole_manifest_reusable(*cached, walked)) return cached->manifest;

  auto files = list_files(*root, walked, cached.get());
  if (!files) return fail(files.error());
  SkillManifest manifest;
  manifest.root_path = path_text(*root);
  for (const ManifestFile& file : *files) manifest.total_size += file.size;
  manifest.content_hash = compute_content_hash(*files);
  manifest.files = std::move(*files);

  auto entry = std::make_shared<CachedManifest>();
  entry->manifest = manifest;
  entry->fingerprints.reserve(walked.size());
  for (const WalkedFile& file : walked) entry->fingerprints.push_back(fingerprint_of(file));
  cache.store(root->native(), std::move(entry));
  return manifest;
}

}  // namespace velmor::skill
