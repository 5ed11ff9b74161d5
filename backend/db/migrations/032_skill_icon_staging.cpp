// Migration 032_skill_icon_staging: icon images staged on this computer, addressed by content.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration032 = R"sql(
CREATE TABLE skill_icon_staging (
  hash TEXT PRIMARY KEY,
  bytes BLOB NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

}  // namespace velmor::db::migration_texts
