// Migration 026_drop_deploy_mode_preference: the deploy-mode preference setting is gone.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration026 = R"sql(
DELETE FROM local_settings WHERE key = 'deploy_mode_preference';
)sql";

}  // namespace velmor::db::migration_texts
