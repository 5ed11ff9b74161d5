// Migration 030_skill_display_metadata: the user's own name, description and version for a
// library skill.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration030 = R"sql(
ALTER TABLE library_skills ADD COLUMN display_name TEXT;
ALTER TABLE library_skills ADD COLUMN display_description TEXT;
ALTER TABLE library_skills ADD COLUMN display_version TEXT;
)sql";

}  // namespace velmor::db::migration_texts
