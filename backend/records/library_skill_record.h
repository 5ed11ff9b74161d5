// One library skill as stored: the row of `library_skills` with its ordered tags, and its JSON
// form.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "records/db_timestamp.h"
#include "records/enums.h"
#include "records/record_fields.h"

namespace velmor::records {

// One library skill. A record that was read carries the user's override in `title`,
// `description` and `version` where one is set; the display_* fields carry the overrides alone.
struct LibrarySkillRecord {
  std::string id;
  // The leaf folder name; several rows may share it.
  std::string slug;
  // The folder's path below the library root, "/"-separated; unique, the row's identity.
  std::string rel_path;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> version;
  std::optional<std::string> icon;
  std::optional<std::string> icon_blob_ref;
  std::optional<IconSource> icon_source;
  std::string content_hash;
  std::string manifest_json;
  std::optional<std::string> display_name;
  std::optional<std::string> display_description;
  std::optional<std::string> display_version;
  // Tag slugs in slot order.
  std::vector<std::string> tags;
  // Stored time texts, passed on unchanged.
  std::string created_at;
  std::string updated_at;

  static constexpr auto json_fields() {
    return std::tuple{field("id", &LibrarySkillRecord::id),
                      field("slug", &LibrarySkillRecord::slug),
                      field("relPath", &LibrarySkillRecord::rel_path),
                      field("title", &LibrarySkillRecord::title),
                      field("description", &LibrarySkillRecord::description),
                      field("version", &LibrarySkillRecord::version),
                      field("icon", &LibrarySkillRecord::icon),
                      field("iconBlobRef", &LibrarySkillRecord::icon_blob_ref),
                      field("iconSource", &LibrarySkillRecord::icon_source),
                      field("contentHash", &LibrarySkillRecord::content_hash),
                      field("manifestJson", &LibrarySkillRecord::manifest_json),
                      field("displayName", &LibrarySkillRecord::display_name),
                      field("displayDescription", &LibrarySkillRecord::display_description),
                      field("displayVersion", &LibrarySkillRecord::display_version),
                      field("tags", &LibrarySkillRecord::tags),
                      field_as<DbTimestamp>("createdAt", &LibrarySkillRecord::created_at),
                      field_as<DbTimestamp>("updatedAt", &LibrarySkillRecord::updated_at)};
  }

  bool operator==(const LibrarySkillRecord&) const = default;
};

}  // namespace velmor::records
