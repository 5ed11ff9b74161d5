// Migration 014_local_baseline_workspace: baselines remember their cloud workspace.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration014 = R"sql(
ALTER TABLE local_sync_baselines ADD COLUMN workspace_id TEXT;
)sql";

}  // namespace velmor::db::migration_texts
