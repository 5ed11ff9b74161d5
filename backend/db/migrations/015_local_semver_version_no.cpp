// Migration 015_local_semver_version_no: local version numbers become version texts; numbered
// rows are discarded.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration015 = R"sql(
DROP TABLE local_skill_versions;

CREATE TABLE local_skill_versions (
  id TEXT PRIMARY KEY,
  skill_path TEXT NOT NULL,
  version_no TEXT NOT NULL,
  content_hash TEXT NOT NULL,
  manifest_json TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE (skill_path, version_no),
  UNIQUE (skill_path, content_hash)
);
)sql";

}  // namespace velmor::db::migration_texts
