// Migration 002_local_management: claims of local skills and the scanned projects.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration002 = R"sql(
CREATE TABLE local_skill_claims (
  content_hash TEXT PRIMARY KEY,
  skill_path TEXT NOT NULL,
  cloud_skill_id TEXT,
  status TEXT NOT NULL DEFAULT 'pending_claim' CHECK (status IN ('pending_claim', 'claimed')),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE local_projects (
  path TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  source_kind TEXT NOT NULL CHECK (source_kind IN ('project', 'workspace')),
  last_scanned_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE local_project_skills (
  project_path TEXT NOT NULL REFERENCES local_projects(path) ON DELETE CASCADE,
  skill_path TEXT NOT NULL,
  content_hash TEXT,
  name TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (project_path, skill_path)
);
)sql";

}  // namespace velmor::db::migration_texts
