// Migration 029_library_skill_attributions: cloud identities move off the library skills into
// per-account attributions.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

// Splits each linked library skill into a skill row and an attribution row keyed by skill and
// account. The attributions are filled first, because the rebuilt library_skills has no cloud
// columns left to read. A skill owned by 'u1' with cloud id 'c1' yields one attribution and one
// skill row; a skill with a NULL owner yields just the skill row. Ids are copied unchanged, so
// library_skill_id values elsewhere still match after the rename.
extern const std::string_view kMigration029 = R"sql(
CREATE TABLE library_skill_attributions (
  library_skill_id TEXT NOT NULL,
  owner_user_id TEXT NOT NULL,
  cloud_skill_id TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  workspace_type TEXT NOT NULL CHECK (workspace_type IN ('personal', 'team')),
  base_version TEXT NOT NULL,
  base_hash TEXT NOT NULL,
  latest_cloud_version TEXT NOT NULL,
  latest_cloud_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (library_skill_id, owner_user_id)
);

CREATE INDEX idx_library_skill_attributions_cloud_skill
  ON library_skill_attributions(cloud_skill_id);
CREATE UNIQUE INDEX idx_library_skill_attributions_owner_cloud
  ON library_skill_attributions(owner_user_id, cloud_skill_id);

INSERT INTO library_skill_attributions (
  library_skill_id, owner_user_id, cloud_skill_id, workspace_id, workspace_type,
  base_version, base_hash, latest_cloud_version, latest_cloud_hash,
  created_at, updated_at
)
SELECT
  id, owner_user_id, cloud_skill_id, workspace_id, workspace_type,
  base_version, base_hash, latest_cloud_version, latest_cloud_hash, created_at, updated_at
FROM library_skills
WHERE owner_user_id IS NOT NULL AND
  cloud_skill_id IS NOT NULL AND
  workspace_id IS NOT NULL AND
  workspace_type IS NOT NULL AND
  base_version IS NOT NULL AND
  base_hash IS NOT NULL AND
  latest_cloud_version IS NOT NULL AND
  latest_cloud_hash IS NOT NULL;

CREATE TABLE library_skills_new (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT,
  version TEXT,
  icon TEXT,
  icon_blob_ref TEXT,
  icon_source TEXT CHECK (icon_source IN ('author', 'auto_system', 'custom')),
  content_hash TEXT NOT NULL,
  manifest_json TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

INSERT INTO library_skills_new (
  id, slug, title, description, version, icon, icon_blob_ref, icon_source,
  content_hash, manifest_json, created_at, updated_at
)
SELECT
  id, slug, title, description, version, icon, icon_blob_ref, icon_source,
  content_hash, manifest_json, created_at, updated_at
FROM library_skills;

DROP TABLE library_skills;
ALTER TABLE library_skills_new RENAME TO library_skills;
)sql";

}  // namespace velmor::db::migration_texts
