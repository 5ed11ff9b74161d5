// Migration 003_local_versions: local versions (numbered) and sync baselines keyed by folder.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration003 = R"sql(
CREATE TABLE local_skill_versions (
  id TEXT PRIMARY KEY,
  skill_path TEXT NOT NULL,
  version_no INTEGER NOT NULL,
  content_hash TEXT NOT NULL,
  manifest_json TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  UNIQUE (skill_path, version_no),
  UNIQUE (skill_path, content_hash)
);

CREATE TABLE local_sync_baselines (
  skill_path TEXT PRIMARY KEY,
  cloud_skill_id TEXT,
  base_version TEXT,
  base_hash TEXT,
  local_hash TEXT,
  latest_cloud_version TEXT,
  latest_cloud_hash TEXT,
  status TEXT NOT NULL DEFAULT 'local_only',
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

}  // namespace velmor::db::migration_texts
