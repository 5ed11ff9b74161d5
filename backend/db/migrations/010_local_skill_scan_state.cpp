// Migration 010_local_skill_scan_state: the key-value store of the scan state.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration010 = R"sql(
CREATE TABLE local_skill_scan_state (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

}  // namespace velmor::db::migration_texts
