// Migration 019_disable_automatic_sync_jobs: background sync is gone: every unfinished job is
// cancelled.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration019 = R"sql(
UPDATE local_sync_jobs
SET status = 'cancelled',
    next_retry_at = NULL,
    error_code = 'AUTOMATIC_SYNC_REMOVED',
    error_message = '后台自动同步已移除，请从对应技能页面重新执行操作',
    updated_at = datetime('now')
WHERE status NOT IN ('completed', 'cancelled', 'permanent_failure');

DROP INDEX local_sync_jobs_status_retry_idx;
DROP INDEX local_sync_jobs_owner_status_retry_idx;
)sql";

}  // namespace velmor::db::migration_texts
