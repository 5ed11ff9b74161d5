// Migration 022_local_library_target_model: the library is rebuilt around deployment targets:
// agent folders and projects.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

// Replaces the library tables without copying a row, so skills and deployments stored earlier are
// lost. The old skill_deployments goes before library_skills because it references that table. In
// the new schema a deployment names its skill and one target, and library_operations records work
// with its phase, status, paths and hashes. Deleting a skill removes its deployments by cascade
// but keeps its operations with library_skill_id set to NULL; SQLite does both only while foreign
// key enforcement is on.
extern const std::string_view kMigration022 = R"sql(
DROP TABLE skill_deployments;
DROP TABLE IF EXISTS library_operations;
DROP TABLE library_skills;

CREATE TABLE library_skills (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT,
  version TEXT,
  icon TEXT,
  content_hash TEXT NOT NULL,
  manifest_json TEXT NOT NULL,
  owner_user_id TEXT,
  cloud_skill_id TEXT,
  workspace_id TEXT,
  workspace_type TEXT CHECK (workspace_type IN ('personal', 'team')),
  base_version TEXT,
  base_hash TEXT,
  latest_cloud_version TEXT,
  latest_cloud_hash TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK (
    (owner_user_id IS NULL AND
     cloud_skill_id IS NULL AND
     workspace_id IS NULL AND
     workspace_type IS NULL AND
     base_version IS NULL AND
     base_hash IS NULL AND
     latest_cloud_version IS NULL AND
     latest_cloud_hash IS NULL)
    OR
    (owner_user_id IS NOT NULL AND
     cloud_skill_id IS NOT NULL AND
     workspace_id IS NOT NULL AND
     workspace_type IS NOT NULL AND
     base_version IS NOT NULL AND
     base_hash IS NOT NULL AND
     latest_cloud_version IS NOT NULL AND
     latest_cloud_hash IS NOT NULL)
  )
);

CREATE UNIQUE INDEX idx_library_skills_cloud
  ON library_skills(owner_user_id, cloud_skill_id);

CREATE TABLE skill_deployments (
  id TEXT PRIMARY KEY,
  library_skill_id TEXT NOT NULL REFERENCES library_skills(id) ON DELETE CASCADE,
  target_path TEXT NOT NULL UNIQUE,
  scope TEXT NOT NULL CHECK (scope IN ('agent_global', 'project')),
  agent_instance_id TEXT,
  tool_type TEXT,
  project_id TEXT,
  project_root TEXT,
  mode TEXT NOT NULL CHECK (mode IN ('copy', 'symlink')),
  deployed_hash TEXT NOT NULL,
  health_status TEXT NOT NULL DEFAULT 'ok' CHECK (health_status IN (
    'ok', 'behind', 'locally_modified', 'diverged', 'link_broken', 'link_replaced',
    'target_missing'
  )),
  fallback_reason TEXT,
  last_error TEXT,
  last_checked_at TEXT NOT NULL DEFAULT (datetime('now')),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  CHECK (
    (scope = 'agent_global' AND agent_instance_id IS NOT NULL AND tool_type IS NOT NULL
      AND project_id IS NULL AND project_root IS NULL)
    OR
    (scope = 'project' AND agent_instance_id IS NULL AND tool_type IS NULL
      AND project_root IS NOT NULL AND mode = 'copy')
  )
);

CREATE INDEX idx_deployments_library ON skill_deployments(library_skill_id);
CREATE UNIQUE INDEX idx_deployments_agent ON skill_deployments(library_skill_id, agent_instance_id)
  WHERE scope = 'agent_global';

CREATE TABLE library_operations (
  id TEXT PRIMARY KEY,
  operation_type TEXT NOT NULL,
  phase TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending', 'completed', 'failed', 'conflict')),
  library_skill_id TEXT REFERENCES library_skills(id) ON DELETE SET NULL,
  source_path TEXT,
  target_path TEXT,
  source_hash TEXT,
  target_hash TEXT,
  snapshot_path TEXT,
  conflict_reason TEXT,
  resolution_json TEXT,
  last_error TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX idx_library_operations_status ON library_operations(status, updated_at);
)sql";

}  // namespace velmor::db::migration_texts
