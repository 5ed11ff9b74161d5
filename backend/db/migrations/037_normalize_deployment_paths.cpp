// Migration 037_normalize_deployment_paths: deployment targets lose trailing separators (a drive
// root keeps its own).
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration037 = R"sql(
UPDATE skill_deployments
SET target_path = rtrim(rtrim(target_path, '\'), '/')
WHERE length(target_path) > 3
  AND substr(target_path, -1) IN ('\', '/');
)sql";

}  // namespace velmor::db::migration_texts
