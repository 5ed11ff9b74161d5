// Migration 013_drop_market_tables: the market is gone.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration013 = R"sql(
DROP TABLE market_skills;
DROP TABLE markets;
DROP TABLE IF EXISTS local_market_skill_sources;
)sql";

}  // namespace velmor::db::migration_texts
