// Migration 016_local_clear_orphan_baselines: baselines written without a workspace are
// discarded.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration016 = R"sql(
DELETE FROM local_sync_baselines;
)sql";

}  // namespace velmor::db::migration_texts
