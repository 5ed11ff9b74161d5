// Migration 028_strip_verbatim_path_prefix: stored Windows paths lose the verbatim prefix
// (network paths keep a plain UNC form).
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration028 = R"sql(
UPDATE local_skill_versions
SET skill_path = replace(replace(skill_path, '\\?\UNC\', '\\'), '\\?\', '')
WHERE substr(skill_path, 1, 4) = '\\?\';

UPDATE skill_deployments
SET target_path = replace(replace(target_path, '\\?\UNC\', '\\'), '\\?\', '')
WHERE substr(target_path, 1, 4) = '\\?\';

UPDATE library_operations
SET source_path = replace(replace(source_path, '\\?\UNC\', '\\'), '\\?\', '')
WHERE substr(source_path, 1, 4) = '\\?\';

UPDATE library_operations
SET target_path = replace(replace(target_path, '\\?\UNC\', '\\'), '\\?\', '')
WHERE substr(target_path, 1, 4) = '\\?\';

UPDATE library_operations
SET snapshot_path = replace(replace(snapshot_path, '\\?\UNC\', '\\'), '\\?\', '')
WHERE substr(snapshot_path, 1, 4) = '\\?\';

-- The scan state is JSON text, where every backslash is written twice.
UPDATE local_skill_scan_state
SET value = replace(replace(value, '\\\\?\\UNC\\', '\\\\'), '\\\\?\\', '')
WHERE instr(value, '\\\\?\\') > 0;
)sql";

}  // namespace velmor::db::migration_texts
