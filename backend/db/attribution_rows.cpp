// Attribution rows.
#include "db/attribution_rows.h"

#include <fmt/format.h>

#include "db/mapped_rows.h"

namespace velmor::db {
namespace {

// Stores and looks up the links between library skills and cloud skills in
// library_skill_attributions. Lookups of whole rows put ATTRIBUTION_COLUMNS into their SELECT and
// give each row to map_attribution_row, which reads by position, so the column list and the
// mapper's indexes must change together. Writes run one statement each and pass through done().
// The baseline (base_version, base_hash) and the newest version (latest_cloud_version,
// latest_cloud_hash) are separate pairs, and which of them a function writes is the main
// difference between the updates.
constexpr int kWorkspaceTypeColumn = 4;

struct SkillWorkspace {
  std::string library_skill_id;
  std::string workspace_id;
};

// Positions 0 and 1 follow the short SELECT in attribution_workspace_pairs, not
// ATTRIBUTION_COLUMNS.
Result<SkillWorkspace> read_skill_workspace(const Row& row) {
  SkillWorkspace pair;
  RowFields fields(row);
  fields.text(0, pair.library_skill_id).text(1, pair.workspace_id);
  if (!fields.ok()) return fail(fields.error());
  return pair;
}

// Drops the number of changed rows, so an UPDATE or DELETE that matches no row still succeeds. A
// caller that must know whether a link existed has to look it up itself.
Result<void> done(Result<std::int64_t> changed) {
  if (!changed) return fail(changed.error());
  return {};
}

}  // namespace

Result<records::AttributionRecord> map_attribution_row(const Row& row) {
  records::AttributionRecord r;
  std::string workspace_type;
  RowFields fields(row);
  fields.text(0, r.library_skill_id).text(1, r.owner_user_id).text(2, r.cloud_skill_id);
  // The order of the chain matters: text() has to fill workspace_type before convert() parses it
  // into the enum. Both get the same column number because they concern the same field.
  fields.text(3, r.workspace_id)
      .text(kWorkspaceTypeColumn, workspace_type)
      .convert(kWorkspaceTypeColumn, workspace_type, records::parse_workspace_type,
               r.workspace_type);
  fields.text(5, r.base_version).text(6, r.base_hash).text(7, r.latest_cloud_version);
  fields.text(8, r.latest_cloud_hash).text(9, r.created_at).text(10, r.updated_at);
  fields.text(11, r.listing_hash);
  // One check after the last field covers all twelve columns; on failure the partly filled record
  // is dropped.
  if (!fields.ok()) return fail(fields.error());
  return r;
}

Result<std::optional<records::AttributionRecord>> attribution_of(Connection& connection,
                                                        std::string_view library_skill_id,
                                                        std::string_view owner_user_id) {
  // The upsert's conflict target requires a unique index on this pair of columns, so at most one
  // row can match.
  return connection.query_optional(fmt::format("SELECT {} FROM library_skill_attributions "
                                               "WHERE library_skill_id = ?1 AND owner_user_id = ?2",
                                               ATTRIBUTION_COLUMNS),
                                   map_attribution_row, library_skill_id, owner_user_id);
}

Result<std::vector<records::AttributionRecord>> attributions_of_skill(Connection& connection,
                                                             std::string_view library_skill_id) {
  return connection.query_all(
      fmt::format("SELECT {} FROM library_skill_attributions "
                  "WHERE library_skill_id = ?1 ORDER BY created_at, workspace_id",
                  ATTRIBUTION_COLUMNS),
      map_attribution_row, library_skill_id);
}

Result<std::unordered_map<std::string, records::AttributionRecord>> attributions_of_owner(
    Connection& connection, std::string_view owner_user_id) {
  auto records = connection.query_all(
      fmt::format("SELECT {} FROM library_skill_attributions WHERE owner_user_id = ?1",
                  ATTRIBUTION_COLUMNS),
      map_attribution_row, owner_user_id);
  if (!records) return fail(records.error());
  std::unordered_map<std::string, records::AttributionRecord> by_skill;
  for (records::AttributionRecord& record : *records) {
    // The key is a copy because the record keeps its own library_skill_id; moving the text out
    // would leave the mapped record without its id.
    std::string key = record.library_skill_id;
    // With the owner fixed, a skill occurs in one row at most, so no entry replaces another here.
    by_skill.insert_or_assign(std::move(key), std::move(record));
  }
  return by_skill;
}

Result<std::unordered_map<std::string, std::vector<std::string>>> attribution_workspace_pairs(
    Connection& connection) {
  // DISTINCT is needed because several owners can link a skill into the same workspace. If owners
  // A and C link s1 into w2 and owner B links it into w1, the query gives (s1, w1) and (s1, w2),
  // and the map holds s1 with [w1, w2].
  auto pairs = connection.query_all(
      "SELECT DISTINCT library_skill_id, workspace_id FROM library_skill_attributions "
      "ORDER BY library_skill_id, workspace_id",
      read_skill_workspace);
  if (!pairs) return fail(pairs.error());
  std::unordered_map<std::string, std::vector<std::string>> workspaces;
  for (SkillWorkspace& pair : *pairs) {
    // The subscript creates an empty list at a skill's first pair. Appending in query order is
    // what keeps each list ascending.
    workspaces[std::move(pair.library_skill_id)].push_back(std::move(pair.workspace_id));
  }
  return workspaces;
}

Result<void> upsert_attribution_row(Connection& connection, const AttributionUpsert& link) {
  // Seven values fill nine columns: ?6 and ?7 are used twice, so version v3 with hash h3 becomes
  // both baseline and newest version. In the conflict branch, excluded stands for the row that was
  // to be inserted, so nothing is bound again. A fresh row takes updated_at from the column
  // default; only the conflict branch sets it here.
  return done(connection.execute(
      "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
      "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
      "latest_cloud_hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?6, ?7) "
      "ON CONFLICT(library_skill_id, owner_user_id) DO UPDATE SET "
      "cloud_skill_id = excluded.cloud_skill_id, workspace_id = excluded.workspace_id, "
      "workspace_type = excluded.workspace_type, base_version = excluded.base_version, "
      "base_hash = excluded.base_hash, latest_cloud_version = excluded.latest_cloud_version, "
      "latest_cloud_hash = excluded.latest_cloud_hash, updated_at = datetime('now')",
      link.library_skill_id, link.owner_user_id, link.cloud_skill_id, link.workspace_id,
      records::enum_text(link.workspace_type), link.version_id, link.content_hash));
}

// Leaves the baseline alone, so a link with baseline v1 that is told of v2 then shows v1 as base
// and v2 as latest.
Result<void> set_attribution_latest(Connection& connection, std::string_view library_skill_id,
                                    std::string_view owner_user_id, std::string_view version_id,
                                    std::string_view content_hash) {
  return done(connection.execute(
      "UPDATE library_skill_attributions SET latest_cloud_version = ?3, latest_cloud_hash = ?4, "
      "updated_at = datetime('now') WHERE library_skill_id = ?1 AND owner_user_id = ?2",
      library_skill_id, owner_user_id, version_id, content_hash));
}

// The owner is not part of the condition, so one observation reaches every account's link.
Result<void> set_latest_of_cloud_skill(Connection& connection, std::string_view cloud_skill_id,
                                       std::string_view version_id, std::string_view content_hash) {
  return done(connection.execute(
      "UPDATE library_skill_attributions SET latest_cloud_version = ?2, latest_cloud_hash = ?3, "
      "updated_at = datetime('now') WHERE cloud_skill_id = ?1",
      cloud_skill_id, version_id, content_hash));
}

Result<void> catch_up_attribution_baseline(Connection& connection, std::string_view cloud_skill_id,
                                           std::string_view version_id,
                                           std::string_view content_hash) {
  // Take an observed hash h2. A link with baseline h1 whose library skill holds h2 moves to h2; if
  // the skill still holds h1, the EXISTS test fails and the baseline stays. A link already at h2
  // is skipped entirely, so its base_version and updated_at remain even if the version id differs.
  // A NULL base_hash is skipped too, since the comparison is then not true. The latest columns are
  // not written.
  return done(connection.execute(
      "UPDATE library_skill_attributions SET base_version = ?2, base_hash = ?3, "
      "updated_at = datetime('now') "
      "WHERE cloud_skill_id = ?1 AND base_hash <> ?3 AND EXISTS (SELECT 1 FROM library_skills l "
      "WHERE l.id = library_skill_attributions.library_skill_id AND l.content_hash = ?3)",
      cloud_skill_id, version_id, content_hash));
}

Result<void> set_attribution_listing_hash(Connection& connection, std::string_view library_skill_id,
                                          std::string_view owner_user_id,
                                          std::string_view listing_hash) {
  // Versions and hashes of the content stay as they are; only the listing's hash and the time
  // change.
  return done(connection.execute(
      "UPDATE library_skill_attributions SET listing_hash = ?3, updated_at = datetime('now') "
      "WHERE library_skill_id = ?1 AND owner_user_id = ?2",
      library_skill_id, owner_user_id, listing_hash));
}

Result<void> clear_attribution(Connection& connection, std::string_view library_skill_id,
                               std::string_view owner_user_id) {
  // Both columns are needed in the condition: with the skill alone, the links of other owners
  // would go as well, as in clear_attributions_of_skill.
  return done(connection.execute(
      "DELETE FROM library_skill_attributions WHERE library_skill_id = ?1 AND owner_user_id = ?2",
      library_skill_id, owner_user_id));
}

Result<void> clear_attributions_of_skill(Connection& connection,
                                         std::string_view library_skill_id) {
  return done(connection.execute(
      "DELETE FROM library_skill_attributions WHERE library_skill_id = ?1", library_skill_id));
}

}  // namespace velmor::db
