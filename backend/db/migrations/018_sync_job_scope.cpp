// Migration 018_sync_job_scope: sync jobs belong to an account; unfinished jobs without one are
// cancelled.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration018 = R"sql(
ALTER TABLE local_sync_jobs ADD COLUMN owner_user_id TEXT;
ALTER TABLE local_sync_jobs ADD COLUMN workspace_id TEXT;

UPDATE local_sync_jobs
SET status = 'cancelled',
    next_retry_at = NULL,
    error_code = 'LEGACY_UNSCOPED',
    error_message = '升级后取消缺少账号归属的历史同步任务',
    updated_at = datetime('now')
WHERE owner_user_id IS NULL
  AND status NOT IN ('completed', 'cancelled', 'permanent_failure');

CREATE INDEX local_sync_jobs_owner_status_retry_idx
  ON local_sync_jobs(owner_user_id, status, next_retry_at);
)sql";

}  // namespace velmor::db::migration_texts
