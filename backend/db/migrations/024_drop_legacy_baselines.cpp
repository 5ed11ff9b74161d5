// Migration 024_drop_legacy_baselines: baselines live on the library skills now.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration024 = R"sql(
DROP TABLE local_sync_baselines;
)sql";

}  // namespace velmor::db::migration_texts
