// Migration 021_local_library: the first library: skills with their cloud identity, deployments
// and settings.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration021 = R"sql(
CREATE TABLE library_skills (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  content_hash TEXT NOT NULL,
  manifest_json TEXT NOT NULL,
  owner_user_id TEXT,
  cloud_skill_id TEXT,
  workspace_id TEXT,
  workspace_type TEXT,
  base_version TEXT,
  base_hash TEXT,
  latest_cloud_version TEXT,
  latest_cloud_hash TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX idx_library_skills_cloud ON library_skills(owner_user_id, cloud_skill_id);

CREATE TABLE skill_deployments (
  id TEXT PRIMARY KEY,
  library_skill_id TEXT NOT NULL REFERENCES library_skills(id) ON DELETE CASCADE,
  target_path TEXT NOT NULL UNIQUE,
  tool_type TEXT NOT NULL,
  mode TEXT NOT NULL CHECK (mode IN ('copy', 'symlink')),
  deployed_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX idx_deployments_library ON skill_deployments(library_skill_id);

CREATE TABLE local_settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

}  // namespace velmor::db::migration_texts
