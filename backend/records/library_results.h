// The results of the library commands that place skills: the built-in icon templates, a skill
// forked or moved into a workspace's space folder, skill folders taken into the library, and a
// skill folder copied into agent tools.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

// One built-in icon template: its name ("Icon 01" to "Icon 33") and "blob:" with its digest.
struct SkillIconTemplate {
  std::string key;
  std::string blob_ref;

  static constexpr auto json_fields() {
    return std::tuple{field("key", &SkillIconTemplate::key),
                      field("blobRef", &SkillIconTemplate::blob_ref)};
  }
};

// The library skill that holds a fork made in a space folder.
struct SpaceForkResult {
  std::string library_skill_id;
  std::string slug;
  std::string rel_path;      // relative to the library root
  std::string library_path;  // absolute

  static constexpr auto json_fields() {
    return std::tuple{field("librarySkillId", &SpaceForkResult::library_skill_id),
                      field("slug", &SpaceForkResult::slug),
                      field("relPath", &SpaceForkResult::rel_path),
                      field("libraryPath", &SpaceForkResult::library_path)};
  }
};

// A library skill moved into a space folder: where it now lies (the keys of a fork result, in one
// flat object), how many link deployments were rebuilt to point there, and whether it already
// was there (then nothing was rebuilt).
struct SpaceRelocateResult {
  SpaceForkResult place;
  uint64_t relinked = 0;
  bool already_in_place = false;

  static constexpr auto json_fields() {
    return std::tuple{flattened(&SpaceRelocateResult::place),
                      field("relinked", &SpaceRelocateResult::relinked),
                      field("alreadyInPlace", &SpaceRelocateResult::already_in_place)};
  }
};

// Skill folders taken into the library as one library skill.
struct IngestResult {
  std::string library_skill_id;
  std::string slug;
  std::string library_path;
  std::vector<std::string> ingested_paths;  // the source folders taken in
  std::vector<std::string> frozen_paths;    // the folders the ingest reported as frozen
  std::optional<std::string> icon;
  std::optional<std::string> icon_blob_ref;
  std::optional<IconSource> icon_source;
  std::vector<std::string> tags;

  static constexpr auto json_fields() {
    return std::tuple{field("librarySkillId", &IngestResult::library_skill_id),
                      field("slug", &IngestResult::slug),
                      field("libraryPath", &IngestResult::library_path),
                      field("ingestedPaths", &IngestResult::ingested_paths),
                      field("frozenPaths", &IngestResult::frozen_paths),
                      field("icon", &IngestResult::icon),
                      field("iconBlobRef", &IngestResult::icon_blob_ref),
                      field("iconSource", &IngestResult::icon_source),
                      field("tags", &IngestResult::tags)};
  }
};

// A plain skill folder copied into agent tools: the folders written, and one text per target
// that failed.
struct CopyToAgentsResult {
  std::vector<std::string> copied;
  std::vector<std::string> errors;

  static constexpr auto json_fields() {
    return std::tuple{field("copied", &CopyToAgentsResult::copied),
                      field("errors", &CopyToAgentsResult::errors)};
  }
};

}  // namespace velmor::records
