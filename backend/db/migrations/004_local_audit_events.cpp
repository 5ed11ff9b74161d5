// Migration 004_local_audit_events: the audit trail.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration004 = R"sql(
CREATE TABLE local_audit_events (
  id TEXT PRIMARY KEY,
  operation TEXT NOT NULL,
  resource_type TEXT NOT NULL,
  resource_id TEXT,
  result TEXT NOT NULL CHECK (result IN ('success', 'failed')),
  error_code TEXT,
  metadata_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX local_audit_events_created_idx ON local_audit_events(created_at DESC);
)sql";

}  // namespace velmor::db::migration_texts
