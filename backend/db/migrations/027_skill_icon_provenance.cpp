// Migration 027_skill_icon_provenance: icons remember their cloud reference and where they came
// from.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration027 = R"sql(
ALTER TABLE library_skills ADD COLUMN icon_blob_ref TEXT;
ALTER TABLE library_skills ADD COLUMN icon_source TEXT
  CHECK (icon_source IN ('author', 'auto_system', 'custom'));
)sql";

}  // namespace velmor::db::migration_texts
