// Migration 006_local_skill_pack_applications: where skill packs were applied on this computer.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration006 = R"sql(
CREATE TABLE local_skill_pack_applications (
  id TEXT PRIMARY KEY,
  pack_id TEXT NOT NULL,
  target_path TEXT NOT NULL,
  applied_skill_paths TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
)sql";

}  // namespace velmor::db::migration_texts
