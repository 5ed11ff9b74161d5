// Migration 023_drop_legacy_claims: claims live in the cloud attribution now.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration023 = R"sql(
DROP TABLE local_skill_claims;
)sql";

}  // namespace velmor::db::migration_texts
