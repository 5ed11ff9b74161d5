// Migration 039_creator_workspace_attributions: attributions may name a creator workspace.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration039 = R"sql(
CREATE TABLE library_skill_attributions_new (
  library_skill_id TEXT NOT NULL,
  owner_user_id TEXT NOT NULL,
  cloud_skill_id TEXT NOT NULL,
  workspace_id TEXT NOT NULL,
  workspace_type TEXT NOT NULL CHECK (workspace_type IN ('personal', 'team', 'creator')),
  base_version TEXT NOT NULL,
  base_hash TEXT NOT NULL,
  latest_cloud_version TEXT NOT NULL,
  latest_cloud_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  listing_hash TEXT,
  PRIMARY KEY (library_skill_id, owner_user_id)
);

INSERT INTO library_skill_attributions_new (
  library_skill_id, owner_user_id, cloud_skill_id, workspace_id, workspace_type,
  base_version, base_hash, latest_cloud_version, latest_cloud_hash,
  created_at, updated_at, listing_hash
)
SELECT
  library_skill_id, owner_user_id, cloud_skill_id, workspace_id, workspace_type,
  base_version, base_hash, latest_cloud_version, latest_cloud_hash,
  created_at, updated_at, listing_hash
FROM library_skill_attributions;

DROP TABLE library_skill_attributions;
ALTER TABLE library_skill_attributions_new RENAME TO library_skill_attributions;

CREATE INDEX idx_library_skill_attributions_cloud_skill
  ON library_skill_attributions(cloud_skill_id);
CREATE UNIQUE INDEX idx_library_skill_attributions_owner_cloud
  ON library_skill_attributions(owner_user_id, cloud_skill_id);
)sql";

}  // namespace velmor::db::migration_texts
