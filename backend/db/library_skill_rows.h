// Library skill rows: the record of one skill in the local library, the shared column list and
// row mapping, the lookups, the listing, the insert, the fork and the narrow updates, and the
// deletion with everything that hangs on a skill.
//
// Every function borrows the connection of the caller, who holds the DB lock; none takes a lock,
// and none opens a transaction except delete_library_skill when the caller has none open. Each
// call prepares its statements anew and returns the engine's error unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "records/enums.h"
#include "records/library_skill_record.h"

namespace velmor::db {

// The one column list every library-skill query selects (table alias `l`), for the `{}` of a
// statement template. It ends with rel_path, out of the record's field order.
inline constexpr std::string_view LIBRARY_SKILL_COLUMNS =
    "l.id, l.slug, COALESCE(l.display_name, l.title) AS title, "
    "COALESCE(l.display_description, l.description) AS description, "
    "COALESCE(l.display_version, l.version) AS version, l.icon, l.icon_blob_ref, l.icon_source, "
    "l.content_hash, l.manifest_json, l.display_name, l.display_description, l.display_version, "
    "l.created_at, l.updated_at, l.rel_path";

// Maps a row of LIBRARY_SKILL_COLUMNS, reading the columns in order; `tags` stays empty. An
// icon_source text that no IconSource has fails with the conversion error of column 7
// ("未知图标来源: {}").
Result<records::LibrarySkillRecord> map_library_skill_row(const Row& row);

// Single-row lookups with their tags; no match is an absent result, not an error.
Result<std::optional<records::LibrarySkillRecord>> library_skill_by_id(Connection& connection,
                                                                       std::string_view id);
Result<std::optional<records::LibrarySkillRecord>> library_skill_by_rel_path(
    Connection& connection, std::string_view rel_path);
// Of the rows sharing `slug`, the one whose rel_path sorts first.
Result<std::optional<records::LibrarySkillRecord>> library_skill_by_slug(Connection& connection,
                                                                         std::string_view slug);
// The skill that `owner_user_id` links to `cloud_skill_id` (at most one).
Result<std::optional<records::LibrarySkillRecord>> library_skill_by_cloud_identity(
    Connection& connection, std::string_view owner_user_id, std::string_view cloud_skill_id);

// Every row with its tags, ordered by created_at as text. Two statements whatever the number of
// skills; the first row that fails to map fails the whole call.
Result<std::vector<records::LibrarySkillRecord>> library_skills_all(Connection& connection);

// The rel_path of every row, in no defined order.
Result<std::vector<std::string>> library_skill_rel_paths(Connection& connection);

// The id and rel_path of every row whose rel_path begins with `prefix` (compared byte for byte),
// in no defined order.
struct LibrarySkillPlace {
  std::string id;
  std::string rel_path;
};
Result<std::vector<LibrarySkillPlace>> library_skill_places_under(Connection& connection,
                                                                  std::string_view prefix);

// Inserts the record's sixteen columns as they are, then its tags (none when the list is empty).
// A failure of either leaves no trace: the row and its tags go in together or not at all.
Result<void> insert_library_skill(Connection& connection,
                                  const records::LibrarySkillRecord& record);

// Copies the row `source_id` into a new row `new_id` at `rel_path`: slug, file-projection texts,
// content hash and manifest come from the source; the icon and its source are the given ones;
// no blob reference, overrides or tags; both times are `time`. A missing source is the no-rows
// error ("Query returned no rows", ErrorKind::NotFound) and writes nothing.
Result<void> fork_library_skill_row(Connection& connection, std::string_view new_id,
                                    std::string_view source_id, std::string_view rel_path,
                                    const std::optional<std::string>& icon,
                                    std::optional<records::IconSource> icon_source,
                                    std::string_view time);

// The narrow updates. Each sets updated_at to datetime('now') and succeeds whether or not a row
// matched.
Result<void> set_library_skill_rel_path(Connection& connection, std::string_view id,
                                        std::string_view rel_path);
// Rewrites the file projection; the overrides, the icon and rel_path stay, so a user's edits
// survive a refresh from the folder.
Result<void> update_library_skill_content(Connection& connection, std::string_view id,
                                          std::string_view title,
                                          const std::optional<std::string>& description,
                                          const std::optional<std::string>& version,
                                          std::string_view content_hash,
                                          std::string_view manifest_json);
// Sets the skill's own icon (source "author"), or clears icon and source when `icon` is absent.
// A custom icon is never replaced.
Result<void> set_library_skill_author_icon(Connection& connection, std::string_view id,
                                           const std::optional<std::string>& icon);

// Sets each display override that is given and keeps the stored one where none is given (there
// is no clearing an override here); updated_at always moves.
Result<void> set_library_skill_display_overrides(Connection& connection, std::string_view id,
                                                 const std::optional<std::string>& display_name,
                                                 const std::optional<std::string>& description,
                                                 const std::optional<std::string>& version);

// Sets the three display overrides exactly as given (absent clears one) and updated_at.
Result<void> set_library_skill_display_columns(Connection& connection, std::string_view id,
                                               const std::optional<std::string>& display_name,
                                               const std::optional<std::string>& description,
                                               const std::optional<std::string>& version);

// The rows with this content hash or this slug, oldest first (created_at as text, then id), with
// no tags read. The first row that fails to map fails the whole call.
Result<std::vector<records::LibrarySkillRecord>> library_skills_by_content_or_slug(
    Connection& connection, std::string_view content_hash, std::string_view slug);

// Removes the skill's row with every account's attributions; the engine's foreign keys take its
// tags and deployments and unlink its journal rows. Joins the caller's transaction when one is
// open, else runs in one of its own, so nothing is half deleted. Touches no files.
Result<void> delete_library_skill(Connection& connection, std::string_view id);

}  // namespace velmor::db
