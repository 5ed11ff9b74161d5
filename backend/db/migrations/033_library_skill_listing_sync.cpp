// Migration 033_library_skill_listing_sync: attributions remember the last listing synchronised.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration033 = R"sql(
ALTER TABLE library_skill_attributions ADD COLUMN listing_hash TEXT;
)sql";

}  // namespace velmor::db::migration_texts
