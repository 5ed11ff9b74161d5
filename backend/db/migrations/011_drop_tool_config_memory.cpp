// Migration 011_drop_tool_config_memory: tool configuration snapshots and memory exports are
// gone.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration011 = R"sql(
ALTER TABLE tool_installations DROP COLUMN config_snapshot_id;
DROP TABLE tool_config_snapshots;
DROP TABLE memory_exports;
)sql";

}  // namespace velmor::db::migration_texts
