// A skill folder's manifest: the folder, one digest over its files, their total size and one
// entry per file. It has one compact JSON form, used everywhere it is stored or sent, and is read
// from the `manifest` argument of the cloud install and update commands and from the stored texts
// of recorded local versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/result.h"
#include "records/record_fields.h"

namespace velmor::records {

class CommandArgs;

struct ManifestFile {
  std::string path;       // relative to the manifest's folder
  std::string blob_hash;  // SHA-256 of the content, lower-case hex
  uint64_t size = 0;
  std::optional<std::string> mime;
  bool executable = false;

  static constexpr std::string_view kJsonName = "ManifestFile";
  static constexpr auto json_fields() {
    return std::tuple{field("path", &ManifestFile::path),
                      field("blobHash", &ManifestFile::blob_hash),
                      field("size", &ManifestFile::size), field("mime", &ManifestFile::mime),
                      field("executable", &ManifestFile::executable)};
  }
  bool operator==(const ManifestFile&) const = default;
};

struct SkillManifest {
  std::string root_path;
  std::string content_hash;
  uint64_t total_size = 0;
  std::vector<ManifestFile> files;

  static constexpr std::string_view kJsonName = "SkillManifest";
  static constexpr auto json_fields() {
    return std::tuple{field("rootPath", &SkillManifest::root_path),
                      field("contentHash", &SkillManifest::content_hash),
                      field("totalSize", &SkillManifest::total_size),
                      field("files", &SkillManifest::files)};
  }
  bool operator==(const SkillManifest&) const = default;
};

// Appends the manifest's compact JSON to `out`; the same manifest always gives the same bytes.
void serialize_skill_manifest(const SkillManifest& manifest, std::string& out);
std::string serialize_skill_manifest(const SkillManifest& manifest);

// Reads the manifest argument `key` (normally "manifest") of a command call.
Result<SkillManifest> skill_manifest_from_arg(const CommandArgs& args,
                                              std::string_view key = "manifest");

// Reads a stored manifest text; the reader's message ends with " at line {l} column {c}".
Result<SkillManifest> parse_skill_manifest(std::string_view text);

}  // namespace velmor::records
