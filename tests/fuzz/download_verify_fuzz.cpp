// Verifying downloaded skill files against their manifest, over in-memory inputs. The input is the
// argument object of a cloud install ({"manifest":{..},"files":[{"path":..,"content":[..]}]}).
// The pair is verified as sent, then again with every entry's size and digest, the total and the
// content hash made to match the files: that second check must pass exactly when counts, limits,
// paths and presence allow it. A pair that passes as sent must already match in every number.
#include <set>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "fs/manifest_paths.h"
#include "fuzz/fuzz_targets.h"
#include "records/arg_reader.h"
#include "records/downloaded_file.h"
#include "records/manifest.h"
#include "skill/content_hash.h"
#include "skill/download_verify.h"

namespace velmor::fuzz::download_verify {
namespace {

using records::DownloadedSkillFile;
using records::SkillManifest;

const DownloadedSkillFile* file_named(const std::vector<DownloadedSkillFile>& files,
                                      std::string_view path) {
  for (const auto& file : files) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

SkillManifest matched_to(SkillManifest manifest, const std::vector<DownloadedSkillFile>& files) {
  uint64_t total = 0;
  for (auto& entry : manifest.files) {
    if (const auto* file = file_named(files, entry.path)) {
      entry.size = file->content.size();
      entry.blob_hash = sha256_hex(file->content);
    }
    total += entry.size;
  }
  manifest.total_size = total;
  manifest.content_hash = skill::compute_content_hash(manifest.files);
  return manifest;
}

bool may_pass(const SkillManifest& manifest, const std::vector<DownloadedSkillFile>& files) {
  if (manifest.files.size() != files.size() || files.size() > skill::kMaxDownloadFiles ||
      manifest.total_size > skill::kMaxDownloadTotalSize) {
    return false;
  }
  std::set<std::string> entry_paths;
  std::set<std::string> file_paths;
  for (const auto& file : files) {
    if (!file_paths.insert(file.path).second) return false;
  }
  for (const auto& entry : manifest.files) {
    if (!entry_paths.insert(entry.path).second) return false;
    if (!fs::passes_strict_path_rule(entry.path) || entry.size > skill::kMaxDownloadFileSize ||
        file_named(files, entry.path) == nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace

void fuzz_one_input(const uint8_t* data, size_t size) {
  const auto args = records::CommandArgs::from_json("install_cloud_skill_to_library",
                                                    std::string(as_text(data, size)));
  auto manifest = records::read_arg<SkillManifest>(args, "manifest");
  auto files = records::read_arg<std::vector<DownloadedSkillFile>>(args, "files");
  if (!manifest || !files) return;

  const auto as_sent = skill::verify_downloaded_files(*manifest, *files);
  const SkillManifest matched = matched_to(*manifest, *files);
  if (as_sent) {
    fuzz_check(matched.files == manifest->files && matched.total_size == manifest->total_size &&
                   matched.content_hash == manifest->content_hash,
               "files that differ from their manifest passed verification");
  }
  const auto after_match = skill::verify_downloaded_files(matched, *files);
  fuzz_check(after_match.has_value() == may_pass(matched, *files),
             "verification of matching files disagrees with the counts, limits and paths");
}

}  // namespace velmor::fuzz::download_verify
