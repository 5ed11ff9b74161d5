// Migration 036_system_asset_cache: where downloaded system assets are kept.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration036 = R"sql(
CREATE TABLE system_asset_cache (
  asset_type TEXT NOT NULL,
  asset_key TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  url TEXT NOT NULL,
  local_path TEXT NOT NULL,
  fetched_at TEXT NOT NULL DEFAULT (datetime('now')),
  origin TEXT NOT NULL DEFAULT 'system',
  owner_user_id TEXT,
  original_filename TEXT,
  PRIMARY KEY (asset_type, asset_key)
);

CREATE INDEX idx_system_asset_cache_sha256 ON system_asset_cache(sha256);
)sql";

}  // namespace velmor::db::migration_texts
