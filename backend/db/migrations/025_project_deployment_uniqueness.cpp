// Migration 025_project_deployment_uniqueness: one project deployment per skill and project
// root.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration025 = R"sql(
CREATE UNIQUE INDEX idx_deployments_project ON skill_deployments(library_skill_id, project_root)
  WHERE scope = 'project' AND project_root IS NOT NULL;
)sql";

}  // namespace velmor::db::migration_texts
