// verify_downloaded_files.
#include "skill/download_verify.h"

#include <fmt/format.h>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/sha256.h"
#include "fs/manifest_paths.h"
#include "fs/messages.h"
#include "skill/content_hash.h"
#include "skill/messages.h"

namespace velmor::skill {
namespace {

using records::DownloadedSkillFile;
using records::ManifestFile;

// Compares a manifest with received files in memory, running the cheap checks on counts, limits
// and duplicate paths before any content is hashed. Equal counts, distinct paths on both sides and
// a match for every manifest entry together prove that no extra file was received. The set and the
// map borrow paths and files from the arguments instead of copying them.
template <class Range, class PathOf>
bool all_paths_distinct(const Range& items, PathOf path_of) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(items.size());
  for (const auto& item : items) {
    if (!seen.insert(path_of(item)).second) return false;
  }
  return true;
}

// The path rule and the size limit judge the manifest entry alone; only then is the received file
// looked up.
Result<void> verify_entry(
    const ManifestFile& entry,
    const std::unordered_map<std::string_view, const DownloadedSkillFile*>& received) {
  if (!fs::passes_strict_path_rule(entry.path)) {
    return fail(fmt::format(fs::msg::kUnsafeManifestPath, entry.path));
  }
  if (entry.size > kMaxDownloadFileSize) return fail(fmt::format(msg::kFileTooLarge, entry.path));
  const auto it = received.find(entry.path);
  if (it == received.end()) return fail(fmt::format(msg::kFileMissing, entry.path));
  const DownloadedSkillFile& file = *it->second;
  // Comparing lengths first avoids hashing content that cannot match and gives a size mismatch its
  // own error.
  if (file.content.size() != entry.size) {
    return fail(fmt::format(msg::kFileSizeMismatch, entry.path));
  }
  if (sha256_hex(file.content) != entry.blob_hash) {
    return fail(fmt::format(msg::kFileChecksumMismatch, entry.path));
  }
  return {};
}

}  // namespace

Result<void> verify_downloaded_files(const records::SkillManifest& manifest,
                                     std::span<const DownloadedSkillFile> files) {
  if (manifest.files.size() != files.size()) return fail(std::string(msg::kFileCountMismatch));
  // The counts are equal here, so one test bounds both lists. total_size is still only the
  // manifest's claim; the sum after the loop confirms it.
  if (files.size() > kMaxDownloadFiles || manifest.total_size > kMaxDownloadTotalSize) {
    return fail(std::string(msg::kDownloadTooLarge));
  }
  const auto manifest_path = [](const ManifestFile& f) { return std::string_view(f.path); };
  const auto file_path = [](const DownloadedSkillFile& f) { return std::string_view(f.path); };
  if (!all_paths_distinct(manifest.files, manifest_path) || !all_paths_distinct(files, file_path)) {
    return fail(std::string(msg::kDuplicatePaths));
  }
  // Received paths are distinct by now, so "the first file with this path" is the only one.
  std::unordered_map<std::string_view, const DownloadedSkillFile*> received;
  received.reserve(files.size());
  for (const DownloadedSkillFile& file : files) received.emplace(file.path, &file);

  uint64_t total = 0;
  for (const ManifestFile& entry : manifest.files) {
    if (auto r = verify_entry(entry, received); !r) return r;
    total += entry.size;  // each size is at most 50 MiB and there are at most 2000: no overflow
  }
  // Two entries of 52,428,800 bytes with a claimed total of 104,857,600 pass exactly at the limit;
  // a third non-empty entry would break this equality or the earlier limit.
  if (total != manifest.total_size) return fail(std::string(msg::kTotalSizeMismatch));
  // Each size and digest in the list has been matched to received bytes by now, so this hash also
  // covers the content.
  if (compute_content_hash(manifest.files) != manifest.content_hash) {
    return fail(std::string(msg::kContentHashMismatch));
  }
  return {};
}

}  // namespace velmor::skill
