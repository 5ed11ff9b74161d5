// Migration 001_initial_schema: the first data model's 23 tables.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
// The text begins with a byte-order mark, which the engine reads as white space.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

// Holds one SQL batch that creates the base tables later migrations build on; the runner executes
// it in a single transaction with its `_migrations` row. No statement says IF NOT EXISTS, so an
// existing table of the same name fails the batch and rolls everything back. The byte-order mark
// is a separate literal because a raw string does not process \x escapes; it counts towards the
// checksum. tool_installations refers to tool_config_snapshots before that table is created, which
// SQLite accepts because it resolves foreign keys when rows change. Columns such as
// latest_version_id have no REFERENCES clause, so the engine does not check them.
extern const std::string_view kMigration001 = "\xEF\xBB\xBF" R"sql(
CREATE TABLE devices (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  os TEXT NOT NULL,
  client_version TEXT NOT NULL DEFAULT '',
  last_seen TEXT NOT NULL DEFAULT (datetime('now')),
  revoked_at TEXT
);

CREATE TABLE agent_tools (
  tool_type TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  official_source TEXT,
  user_skill_dirs TEXT NOT NULL DEFAULT '[]',
  supported_platforms TEXT NOT NULL DEFAULT '[]'
);

CREATE TABLE agent_tool_packages (
  id TEXT PRIMARY KEY,
  tool_type TEXT NOT NULL REFERENCES agent_tools(tool_type),
  version TEXT NOT NULL,
  platform TEXT NOT NULL,
  install_method TEXT,
  download_url TEXT,
  checksum TEXT,
  signature TEXT,
  released_at TEXT
);

CREATE TABLE tool_installations (
  id TEXT PRIMARY KEY,
  device_id TEXT NOT NULL REFERENCES devices(id),
  tool_type TEXT NOT NULL DEFAULT '',
  adapter TEXT NOT NULL,
  version TEXT,
  config_json TEXT,
  config_snapshot_id TEXT REFERENCES tool_config_snapshots(id),
  scan_status TEXT NOT NULL DEFAULT 'pending'
);

CREATE TABLE skills (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  slug TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  visibility TEXT NOT NULL DEFAULT 'private',
  latest_version_id TEXT
);

CREATE TABLE skill_versions (
  id TEXT PRIMARY KEY,
  skill_id TEXT NOT NULL REFERENCES skills(id),
  version_no TEXT NOT NULL,
  base_version_id TEXT,
  content_hash TEXT NOT NULL,
  manifest_json TEXT,
  created_by_device_id TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE skill_files (
  version_id TEXT NOT NULL REFERENCES skill_versions(id),
  path TEXT NOT NULL,
  blob_hash TEXT NOT NULL,
  size INTEGER NOT NULL DEFAULT 0,
  mime TEXT,
  executable INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (version_id, path)
);

CREATE TABLE skill_sources (
  id TEXT PRIMARY KEY,
  skill_id TEXT NOT NULL REFERENCES skills(id),
  source_type TEXT NOT NULL CHECK (source_type IN ('tool', 'user_created', 'market', 'project')),
  tool_type TEXT,
  device_id TEXT,
  project_id TEXT,
  relative_path TEXT
);

CREATE TABLE installations (
  id TEXT PRIMARY KEY,
  skill_id TEXT NOT NULL REFERENCES skills(id),
  device_id TEXT NOT NULL REFERENCES devices(id),
  tool_installation_id TEXT,
  local_path TEXT NOT NULL,
  base_version_id TEXT,
  base_hash TEXT,
  local_hash TEXT,
  status TEXT NOT NULL DEFAULT 'pending_claim'
);

CREATE TABLE markets (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  url TEXT NOT NULL,
  trusted INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE market_skills (
  market_id TEXT NOT NULL REFERENCES markets(id),
  skill_id TEXT NOT NULL REFERENCES skills(id),
  listed_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (market_id, skill_id)
);

CREATE TABLE tool_config_snapshots (
  id TEXT PRIMARY KEY,
  tool_installation_id TEXT NOT NULL,
  config_json TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE memory_exports (
  id TEXT PRIMARY KEY,
  device_id TEXT,
  tool_type TEXT NOT NULL,
  export_path TEXT NOT NULL,
  content_hash TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  git_remote TEXT,
  local_identity_hash TEXT
);

CREATE TABLE project_skill_indexes (
  project_id TEXT NOT NULL REFERENCES projects(id),
  skill_id TEXT NOT NULL REFERENCES skills(id),
  relative_path TEXT NOT NULL,
  content_hash TEXT,
  metadata_only INTEGER NOT NULL DEFAULT 1,
  PRIMARY KEY (project_id, skill_id)
);

CREATE TABLE sync_jobs (
  id TEXT PRIMARY KEY,
  device_id TEXT,
  skill_id TEXT,
  installation_id TEXT,
  operation TEXT NOT NULL CHECK (operation IN ('upload', 'download', 'delete')),
  status TEXT NOT NULL DEFAULT 'pending',
  error_code TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE snapshots (
  id TEXT PRIMARY KEY,
  installation_id TEXT NOT NULL,
  content_hash TEXT NOT NULL,
  local_path TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  expires_at TEXT
);

CREATE TABLE ignore_rules (
  id TEXT PRIMARY KEY,
  scope TEXT NOT NULL CHECK (scope IN ('global', 'device', 'project')),
  owner_id TEXT,
  pattern TEXT NOT NULL,
  rule_type TEXT NOT NULL DEFAULT 'ignore' CHECK (rule_type IN ('ignore', 'sensitive')),
  enabled INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE skill_packs (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  skill_ids TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE skill_packs_applied (
  pack_id TEXT NOT NULL REFERENCES skill_packs(id),
  device_id TEXT NOT NULL REFERENCES devices(id),
  applied_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (pack_id, device_id)
);

CREATE TABLE skill_sets (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  member_skill_ids TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE mirror_sets (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  member_installation_ids TEXT NOT NULL DEFAULT '[]',
  sync_direction TEXT NOT NULL DEFAULT 'bidirectional',
  delete_propagation INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE follow_sets (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  name TEXT NOT NULL,
  source_installation_id TEXT NOT NULL,
  target_installation_id TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

}  // namespace velmor::db::migration_texts
