// Migration 038_normalize_project_root: project roots lose trailing separators (a drive root
// keeps its own).
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration038 = R"sql(
UPDATE skill_deployments
SET project_root = rtrim(rtrim(project_root, '\'), '/')
WHERE project_root IS NOT NULL
  AND length(project_root) > 3
  AND substr(project_root, -1) IN ('\', '/');
)sql";

}  // namespace velmor::db::migration_texts
