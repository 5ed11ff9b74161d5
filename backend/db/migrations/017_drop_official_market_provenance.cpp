// Migration 017_drop_official_market_provenance: the official-market provenance table is gone.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration017 = R"sql(
DROP TABLE IF EXISTS local_official_skill_sources;
)sql";

}  // namespace velmor::db::migration_texts
