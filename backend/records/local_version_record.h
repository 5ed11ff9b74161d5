// One recorded local version of a skill folder (a row of the local versions) and its JSON form.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "records/enums.h"
#include "records/manifest.h"
#include "records/record_fields.h"

namespace velmor::records {

struct LocalVersionRecord {
  std::string id;
  // The folder, as the manifest's root path text.
  std::string skill_path;
  // "3.0.0" and the like; a text, never a number.
  std::string version_no;
  std::string content_hash;
  SkillManifest manifest;
  // The stored datetime('now') text, passed on unchanged.
  std::string created_at;

  static constexpr auto json_fields() {
    return std::tuple{field("id", &LocalVersionRecord::id),
                      field("skillPath", &LocalVersionRecord::skill_path),
                      field("versionNo", &LocalVersionRecord::version_no),
                      field("contentHash", &LocalVersionRecord::content_hash),
                      field("manifest", &LocalVersionRecord::manifest),
                      field("createdAt", &LocalVersionRecord::created_at)};
  }

  bool operator==(const LocalVersionRecord&) const = default;
};

}  // namespace velmor::records
