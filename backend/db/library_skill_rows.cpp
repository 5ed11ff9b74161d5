// Library skill rows.
#include "db/library_skill_rows.h"

#include <fmt/format.h>

#include "db/attribution_rows.h"
#include "db/library_skill_tag_rows.h"
#include "db/mapped_rows.h"
#include "db/messages.h"
#include "db/transaction.h"

namespace velmor::db {
namespace {

// Reads and writes the library_skills table and joins each record to its tags and attributions.
// Full-record reads select LIBRARY_SKILL_COLUMNS and pass through map_library_skill_row, which
// leaves tags empty; the single-row lookups and the full listing then fill them from the tag
// table. Title, description and version come back with the display overrides already applied,
// while the writes address the stored columns and the overrides separately. Writes that span
// several tables run under a savepoint or transaction, and the narrow updates are single
// statements that discard the row count.
constexpr int kIconSourceColumn = 7;

// An absent source stays absent so that the column is bound as NULL, the state
// set_library_skill_author_icon treats as free to overwrite. The insert and the fork both go
// through here, so they store the same text for the same enum value.
std::optional<std::string_view> icon_source_text(std::optional<records::IconSource> source) {
  if (!source) return std::nullopt;
  return records::enum_text(*source);
}

// Runs a single-row lookup over LIBRARY_SKILL_COLUMNS and fills the tags of the row it finds.
template <class... Args>
Result<std::optional<records::LibrarySkillRecord>> lookup(Connection& connection,
                                                          const std::string& sql,
                                                          const Args&... values) {
  auto found = connection.query_optional(sql, map_library_skill_row, values...);
  // One test covers both a failed query and no match; either passes through unchanged, and the tag
  // query runs only for a row that exists.
  if (!found || !*found) return found;
  auto tags = tags_of_library_skill(connection, (*found)->id);
  // A failed tag read fails the whole lookup, because a record returned with an empty list would
  // look like a skill that has no tags.
  if (!tags) return fail(tags.error());
  (*found)->tags = std::move(*tags);
  return found;
}

Result<void> insert_row(Connection& connection, const records::LibrarySkillRecord& r) {
  // Column list, placeholders and arguments must stay in step, and their order is not that of
  // LIBRARY_SKILL_COLUMNS: rel_path is third here and last there. The title, description and
  // version are stored as the record holds them, so a record that came from map_library_skill_row
  // would write its override texts into the base columns.
  auto inserted = connection.execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, description, version, icon, "
      "icon_blob_ref, icon_source, content_hash, manifest_json, display_name, "
      "display_description, display_version, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
      r.id, r.slug, r.rel_path, r.title, r.description, r.version, r.icon, r.icon_blob_ref,
      icon_source_text(r.icon_source), r.content_hash, r.manifest_json, r.display_name,
      r.display_description, r.display_version, r.created_at, r.updated_at);
  if (!inserted) return fail(inserted.error());
  return {};
}

// Two deletes that are only atomic inside a transaction, which delete_library_skill sees to before
// calling. An id without a row still succeeds, since the row count is not looked at.
Result<void> delete_rows(Connection& connection, std::string_view id) {
  // Attributions have no foreign key to the skill, so they go explicitly, in the same
  // transaction as the row itself.
  if (auto cleared = clear_attributions_of_skill(connection, id); !cleared) return cleared;
  auto deleted = connection.execute("DELETE FROM library_skills WHERE id = ?1", id);
  if (!deleted) return fail(deleted.error());
  return {};
}

// Drops the number of changed rows and keeps only the error, which is why the narrow updates
// succeed for an unknown id.
Result<void> done(Result<std::int64_t> changed) {
  if (!changed) return fail(changed.error());
  return {};
}

}  // namespace

// The indexes are positions in LIBRARY_SKILL_COLUMNS, so a column added or moved there has to be
// moved here too. Fields 2 to 4 hold the effective texts: a row with title "A" and display_name
// "B" yields title "B" and display_name "B", and the stored "A" is not available from the record.
Result<records::LibrarySkillRecord> map_library_skill_row(const Row& row) {
  records::LibrarySkillRecord r;
  std::optional<std::string> icon_source;
  RowFields fields(row);
  fields.text(0, r.id).text(1, r.slug).text(2, r.title).text(3, r.description);
  fields.text(4, r.version).text(5, r.icon).text(6, r.icon_blob_ref);
  // The text goes into a local first because the record holds an enum, not a string. Reading and
  // converting under the same column number makes an unknown source be reported against column 7.
  fields.text(kIconSourceColumn, icon_source)
      .convert(kIconSourceColumn, icon_source, records::parse_icon_source, r.icon_source);
  fields.text(8, r.content_hash).text(9, r.manifest_json).text(10, r.display_name);
  fields.text(11, r.display_description).text(12, r.display_version).text(13, r.created_at);
  fields.text(14, r.updated_at).text(15, r.rel_path);
  // Checked once after the last field, so a record with a field that failed to read or convert is
  // never handed out.
  if (!fields.ok()) return fail(fields.error());
  return r;
}

Result<std::optional<records::LibrarySkillRecord>> library_skill_by_id(Connection& connection,
                                                                       std::string_view id) {
  return lookup(
      connection,
      fmt::format("SELECT {} FROM library_skills l WHERE l.id = ?1", LIBRARY_SKILL_COLUMNS), id);
}

Result<std::optional<records::LibrarySkillRecord>> library_skill_by_rel_path(
    Connection& connection, std::string_view rel_path) {
  return lookup(
      connection,
      fmt::format("SELECT {} FROM library_skills l WHERE l.rel_path = ?1", LIBRARY_SKILL_COLUMNS),
      rel_path);
}

Result<std::optional<records::LibrarySkillRecord>> library_skill_by_slug(Connection& connection,
                                                                         std::string_view slug) {
  // Slugs may repeat across folders, so the ordering makes the choice repeatable: with rel_paths
  // "a/x" and "b/x" under one slug, "a/x" is returned whichever was inserted first.
  return lookup(connection,
                fmt::format("SELECT {} FROM library_skills l WHERE l.slug = ?1 "
                            "ORDER BY l.rel_path LIMIT 1",
                            LIBRARY_SKILL_COLUMNS),
                slug);
}

Result<std::optional<records::LibrarySkillRecord>> library_skill_by_cloud_identity(
    Connection& connection, std::string_view owner_user_id, std::string_view cloud_skill_id) {
  // The join only filters. The selected columns all belong to l, so the mapper's positions still
  // hold, and a skill without a matching attribution drops out and is reported as absent.
  return lookup(connection,
                fmt::format("SELECT {} FROM library_skills l "
                            "JOIN library_skill_attributions a ON a.library_skill_id = l.id "
                            "WHERE a.owner_user_id = ?1 AND a.cloud_skill_id = ?2",
                            LIBRARY_SKILL_COLUMNS),
                owner_user_id, cloud_skill_id);
}

Result<std::vector<records::LibrarySkillRecord>> library_skills_all(Connection& connection) {
  auto records = connection.query_all(
      fmt::format("SELECT {} FROM library_skills l ORDER BY l.created_at", LIBRARY_SKILL_COLUMNS),
      map_library_skill_row);
  if (!records) return fail(records.error());
  // All tags are fetched at once and matched to the records in memory by skill id. A skill without
  // tag rows has no group and keeps the empty list from the mapper; a found list is moved out, as
  // the map is discarded on return.
  auto groups = tags_by_library_skill(connection);
  if (!groups) return fail(groups.error());
  for (records::LibrarySkillRecord& record : *records) {
    if (auto group = groups->find(record.id); group != groups->end()) {
      record.tags = std::move(group->second);
    }
  }
  return records;
}

Result<std::vector<std::string>> library_skill_rel_paths(Connection& connection) {
  return connection.query_all("SELECT rel_path FROM library_skills",
                              [](const Row& row) { return row.text(0); });
}

Result<std::vector<LibrarySkillPlace>> library_skill_places_under(Connection& connection,
                                                                  std::string_view prefix) {
  // Comparing with substr rather than LIKE keeps "%" and "_" in a path from acting as wildcards
  // and keeps letter case significant. The match knows nothing of folder boundaries: "tools" also
  // finds "tools-old/x", while "tools/" does not. An empty prefix matches every row that has a
  // rel_path.
  return connection.query_all(
      "SELECT id, rel_path FROM library_skills WHERE substr(rel_path, 1, length(?1)) = ?1",
      [](const Row& row) -> Result<LibrarySkillPlace> {
        auto id = row.text(0);
        if (!id) return fail(id.error());
        auto rel_path = row.text(1);
        if (!rel_path) return fail(rel_path.error());
        return LibrarySkillPlace{std::move(*id), std::move(*rel_path)};
      },
      prefix);
}

Result<void> insert_library_skill(Connection& connection,
                                  const records::LibrarySkillRecord& record) {
  // A single INSERT is atomic by itself, so without tags there is no need for a savepoint.
  if (record.tags.empty()) return insert_row(connection, record);
  // The row and its tags go in together: a row whose tags failed would be reported as not
  // inserted while it stays, and a caller that then removes the skill's folder would leave a
  // row without a folder.
  auto savepoint = Savepoint::begin(connection);
  if (!savepoint) return fail(savepoint.error());
  // The row goes first because the tag rows refer to its id. replace_library_skill_tags opens a
  // savepoint of its own, nested in this one.
  if (auto inserted = insert_row(connection, record); !inserted) return inserted;
  if (auto tagged = replace_library_skill_tags(connection, record.id, record.tags); !tagged) {
    return tagged;
  }
  // Reached only when both the row and the tags were written; the early returns above leave the
  // savepoint unreleased.
  return savepoint->release();
}

Result<void> fork_library_skill_row(Connection& connection, std::string_view new_id,
                                    std::string_view source_id, std::string_view rel_path,
                                    const std::optional<std::string>& icon,
                                    std::optional<records::IconSource> icon_source,
                                    std::string_view time) {
  // The copy is made inside the engine, from the stored title and not the effective one: a source
  // with title "A" and display_name "B" gives a fork that shows "A", because the three overrides
  // are written as NULL. Parameter ?5 fills both timestamps.
  auto inserted = connection.execute(
      "INSERT INTO library_skills (id, slug, rel_path, title, description, version, icon, "
      "icon_blob_ref, icon_source, content_hash, manifest_json, display_name, "
      "display_description, display_version, created_at, updated_at) "
      "SELECT ?1, slug, ?2, title, description, version, ?3, NULL, ?4, "
      "content_hash, manifest_json, NULL, NULL, NULL, ?5, ?5 "
      "FROM library_skills WHERE id = ?6",
      new_id, rel_path, icon, icon_source_text(icon_source), time, source_id);
  if (!inserted) return fail(inserted.error());
  // INSERT ... SELECT from a missing source is no error to the engine; it just inserts zero rows,
  // so the count is the only sign of it.
  if (*inserted == 0) return fail(std::string(msg::kNoRows), ErrorKind::NotFound);
  return {};
}

Result<void> set_library_skill_rel_path(Connection& connection, std::string_view id,
                                        std::string_view rel_path) {
  return done(connection.execute(
      "UPDATE library_skills SET rel_path = ?2, updated_at = datetime('now') WHERE id = ?1", id,
      rel_path));
}

Result<void> update_library_skill_content(Connection& connection, std::string_view id,
                                          std::string_view title,
                                          const std::optional<std::string>& description,
                                          const std::optional<std::string>& version,
                                          std::string_view content_hash,
                                          std::string_view manifest_json) {
  // The override columns are left out on purpose of this list. Because reads prefer them, a row
  // with display_name "B" still shows "B" after its title changes here.
  return done(connection.execute(
      "UPDATE library_skills SET title = ?2, description = ?3, version = ?4, "
      "content_hash = ?5, manifest_json = ?6, updated_at = datetime('now') WHERE id = ?1",
      id, title, description, version, content_hash, manifest_json));
}

Result<void> set_library_skill_author_icon(Connection& connection, std::string_view id,
                                           const std::optional<std::string>& icon) {
  // The explicit IS NULL test is needed because in SQL NULL != 'custom' is not true, so without it
  // a row that has no icon source would never receive an icon. The blob reference is cleared in
  // either case, since it belonged to the icon being replaced.
  return done(
      connection.execute("UPDATE library_skills SET icon = ?2, icon_blob_ref = NULL, "
                         "icon_source = CASE WHEN ?2 IS NULL THEN NULL ELSE 'author' END, "
                         "updated_at = datetime('now') "
                         "WHERE id = ?1 AND (icon_source IS NULL OR icon_source != 'custom')",
                         id, icon));
}

Result<void> set_library_skill_display_overrides(Connection& connection, std::string_view id,
                                                 const std::optional<std::string>& display_name,
                                                 const std::optional<std::string>& description,
                                                 const std::optional<std::string>& version) {
  // An absent argument is bound as NULL, and COALESCE then falls back to the column's own value.
  // Only NULL falls back: an empty string counts as given and is stored.
  return done(connection.execute(
      "UPDATE library_skills SET display_name = COALESCE(?2, display_name), "
      "display_description = COALESCE(?3, display_description), "
      "display_version = COALESCE(?4, display_version), updated_at = datetime('now') "
      "WHERE id = ?1",
      id, display_name, description, version));
}

Result<void> set_library_skill_display_columns(Connection& connection, std::string_view id,
                                               const std::optional<std::string>& display_name,
                                               const std::optional<std::string>& description,
                                               const std::optional<std::string>& version) {
  // No COALESCE here, so an absent argument writes NULL and reads go back to showing the stored
  // title, description or version.
  return done(
      connection.execute("UPDATE library_skills SET display_name = ?2, display_description = ?3, "
                         "display_version = ?4, updated_at = datetime('now') WHERE id = ?1",
                         id, display_name, description, version));
}

Result<std::vector<records::LibrarySkillRecord>> library_skills_by_content_or_slug(
    Connection& connection, std::string_view content_hash, std::string_view slug) {
  // One statement with OR returns a row once even when both its hash and its slug match. The id
  // settles ties in created_at, which keeps the order repeatable.
  return connection.query_all(
      fmt::format("SELECT {} FROM library_skills l WHERE l.content_hash = ?1 OR l.slug = ?2 "
                  "ORDER BY l.created_at, l.id",
                  LIBRARY_SKILL_COLUMNS),
      map_library_skill_row, content_hash, slug);
}

Result<void> delete_library_skill(Connection& connection, std::string_view id) {
  // SQLite refuses a BEGIN inside an open transaction, so the caller's is used as it is. A failure
  // then may come after the attributions were already deleted, and the caller has to roll back to
  // restore them.
  if (connection.in_transaction()) return delete_rows(connection, id);
  auto transaction = Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  // Returning here skips the commit, so the attributions are not removed without the skill's row.
  if (auto deleted = delete_rows(connection, id); !deleted) return deleted;
  return transaction->commit();
}

}  // namespace velmor::db
