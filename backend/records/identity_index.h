// The identity index file of a library skill in a space folder: per owner account, the cloud
// identity that account gives the skill. This file holds the records, the file's text form and
// how a file's content is read; where the files lie and when they are written belongs to the
// cloud attribution code.
//
// The text is written indented by two blanks per level with ": " after keys, an empty claim list
// as [] on its key's line, no byte-order mark and no line break after the final brace. Claims are
// written ordered by owner, bytewise. Content is read as a stored JSON text: keys in document
// order, a repeated key fails with "duplicate field `{}`", only blanks, tabs, line feeds and
// carriage returns may follow the value ("trailing characters"), and every message ends with
// " at line {l} column {c}".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/result.h"
#include "records/enums.h"
#include "records/json_write.h"
#include "records/record_fields.h"

namespace velmor::records {

// The only layout version a reader accepts; files of any other version count as absent.
inline constexpr uint32_t kIndexSchemaVersion = 1;

// One account's claim. The cloud fields mirror that account's attribution of the skill; a claim
// has no creation time, only the time it was last written (RFC 3339, UTC).
struct IndexClaim {
  std::string owner_user_id;
  std::string library_skill_id;
  std::string cloud_skill_id;
  std::string workspace_id;
  CloudWorkspaceType workspace_type = CloudWorkspaceType::Personal;
  std::string base_version;
  std::string base_hash;
  std::string latest_cloud_version;
  std::string latest_cloud_hash;
  std::optional<std::string> listing_hash;
  std::string updated_at;

  static constexpr std::string_view kJsonName = "IndexClaim";
  static constexpr auto json_fields() {
    using C = IndexClaim;
    return std::tuple{field("ownerUserId", &C::owner_user_id),
                      field("librarySkillId", &C::library_skill_id),
                      field("cloudSkillId", &C::cloud_skill_id),
                      field("workspaceId", &C::workspace_id),
                      field("workspaceType", &C::workspace_type),
                      field("baseVersion", &C::base_version),
                      field("baseHash", &C::base_hash),
                      field("latestCloudVersion", &C::latest_cloud_version),
                      field("latestCloudHash", &C::latest_cloud_hash),
                      field("listingHash", &C::listing_hash),
                      field("updatedAt", &C::updated_at)};
  }
  bool operator==(const IndexClaim&) const = default;
};

// One index file. `relPath` is not checked against where the file lies.
struct IndexFile {
  uint32_t schema_version = kIndexSchemaVersion;
  std::string rel_path;
  std::vector<IndexClaim> claims;  // an absent key reads as no claims

  static constexpr std::string_view kJsonName = "IndexFile";
  static constexpr auto json_fields() {
    return std::tuple{field("schemaVersion", &IndexFile::schema_version),
                      field("relPath", &IndexFile::rel_path),
                      defaulted("claims", &IndexFile::claims)};
  }
  bool operator==(const IndexFile&) const = default;
};

// Writes one claim object at the writer's current nesting level.
void serialize_index_claim(const IndexClaim& claim, JsonOut& out);

// The whole text of an index file. Claims are written in ascending byte order of their owner
// ids (a stable order, so claims of one owner keep theirs).
std::string serialize_index_file(const IndexFile& file);

// Reads a file's whole content, whatever its schemaVersion; the reader's message on failure.
Result<IndexFile> parse_index_file(std::string_view content);

// What a reader of index files takes from a file's content: the file, or none when the content
// does not parse or holds another schemaVersion. None is no error: the file is treated exactly as
// if it were missing (as is a file that cannot be read at all), and is left as it is.
std::optional<IndexFile> current_index_file(std::string_view content);

// The first claim of `owner_user_id` (compared byte for byte), or null.
const IndexClaim* find_claim_of(const IndexFile& file, std::string_view owner_user_id);

}  // namespace velmor::records
