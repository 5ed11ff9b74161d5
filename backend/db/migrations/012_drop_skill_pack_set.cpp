// Migration 012_drop_skill_pack_set: skill packs and sets are gone.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration012 = R"sql(
DROP TABLE local_skill_pack_applications;
DROP TABLE skill_packs_applied;
DROP TABLE skill_sets;
DROP TABLE skill_packs;
)sql";

}  // namespace velmor::db::migration_texts
