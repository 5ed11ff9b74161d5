// Local version rows.
#include "db/local_version_rows.h"

#include <utility>
#include <vector>

#include "base/uuid.h"
#include "db/local_version_label.h"
#include "db/mapped_rows.h"
#include "db/messages.h"

namespace velmor::db {
namespace {

// Records the versions of a local skill folder, one row per combination of path and content hash.
// Recording looks for the content first and inserts a row only when it is new, labelled by
// next_local_version_label from the labels of the same path. The stored row is then read back
// through the same lookup, so known and new versions return in the same form.
constexpr int kManifestColumn = 4;

Result<records::LocalVersionRecord> map_local_version_row(const Row& row) {
  records::LocalVersionRecord record;
  std::string manifest_json;
  RowFields fields(row);
  fields.text(0, record.id).text(1, record.skill_path).text(2, record.version_no);
  fields.text(3, record.content_hash).text(kManifestColumn, manifest_json);
  // The manifest is stored as JSON text, so it is parsed on each read; text that does not parse
  // fails the whole row, not just this field.
  fields.convert(kManifestColumn, manifest_json, records::parse_skill_manifest, record.manifest);
  fields.text(5, record.created_at);
  if (!fields.ok()) return fail(fields.error());
  return record;
}

Result<std::string> read_label(const Row& row) { return row.text(0); }

Error write_failed() {
  return database_message_error(msg::kLocalVersionWriteFailed);
}

}  // namespace

Result<std::optional<records::LocalVersionRecord>> find_local_version(Connection& connection,
                                                             std::string_view skill_path,
                                                             std::string_view content_hash) {
  return connection.query_optional(
      "SELECT id, skill_path, version_no, content_hash, manifest_json, created_at "
      "FROM local_skill_versions WHERE skill_path = ?1 AND content_hash = ?2",
      map_local_version_row, skill_path, content_hash);
}

Result<records::LocalVersionRecord> record_local_skill_version(Connection& connection,
                                                        const records::SkillManifest& manifest) {
  const std::string& path = manifest.root_path;
  auto known = find_local_version(connection, path, manifest.content_hash);
  if (!known) return fail(sqlite_error(known.error()));
  // Unchanged content returns the version it already has, so recording a folder twice neither adds
  // a row nor uses up a label.
  if (*known) return std::move(**known);

  // Only labels of this path count, so each folder has its own numbering.
  auto labels = connection.query_all(
      "SELECT version_no FROM local_skill_versions WHERE skill_path = ?1", read_label, path);
  if (!labels) return fail(sqlite_error(labels.error()));
  const std::optional<std::string> label = next_local_version_label(*labels);
  // No label exists above the largest 64-bit major number, and this is reported as a failed write.
  if (!label) return fail(write_failed());

  // The insert leaves created_at to the database, which is one reason the row is read back below
  // instead of being assembled from the values at hand.
  auto inserted = connection.execute(
      "INSERT INTO local_skill_versions (id, skill_path, version_no, content_hash, manifest_json) "
      "VALUES (?1, ?2, ?3, ?4, ?5)",
      uuid_text(), path, *label, manifest.content_hash,
      records::serialize_skill_manifest(manifest));
  if (!inserted) return fail(sqlite_error(inserted.error()));

  auto stored = find_local_version(connection, path, manifest.content_hash);
  if (!stored) return fail(sqlite_error(stored.error()));
  // The insert succeeded, so a row that cannot be found now is treated as a failed write and not
  // as an absent version.
  if (!*stored) return fail(write_failed());
  return std::move(**stored);
}

Result<std::int64_t> move_local_version_paths(Connection& connection,
                                              std::string_view old_skill_path,
                                              std::string_view new_skill_path) {
  // All versions of the old path move in one statement and keep their labels, so numbering at the
  // new path continues from them. The result is the number of rows moved; zero means the old path
  // had none.
  return connection.execute("UPDATE local_skill_versions SET skill_path = ?2 WHERE skill_path = ?1",
                            old_skill_path, new_skill_path);
}

}  // namespace velmor::db
