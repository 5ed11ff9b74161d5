// Migration 009_local_claim_owner: claims and baselines become per account; rows without an
// owner are discarded.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration009 = R"sql(
DROP TABLE local_skill_claims;

CREATE TABLE local_skill_claims (
  owner_user_id TEXT NOT NULL,
  content_hash TEXT NOT NULL,
  skill_path TEXT NOT NULL,
  cloud_skill_id TEXT,
  status TEXT NOT NULL DEFAULT 'pending_claim' CHECK (status IN ('pending_claim', 'claimed')),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (owner_user_id, content_hash)
);

DROP TABLE local_sync_baselines;

CREATE TABLE local_sync_baselines (
  owner_user_id TEXT NOT NULL,
  skill_path TEXT NOT NULL,
  cloud_skill_id TEXT,
  base_version TEXT,
  base_hash TEXT,
  local_hash TEXT,
  latest_cloud_version TEXT,
  latest_cloud_hash TEXT,
  status TEXT NOT NULL DEFAULT 'local_only',
  updated_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (owner_user_id, skill_path)
);
)sql";

}  // namespace velmor::db::migration_texts
