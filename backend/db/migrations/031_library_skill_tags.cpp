// Migration 031_library_skill_tags: up to four ordered tags per library skill.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration031 = R"sql(
CREATE TABLE library_skill_tags (
  library_skill_id TEXT NOT NULL REFERENCES library_skills(id) ON DELETE CASCADE,
  tag_slug TEXT NOT NULL,
  slot INTEGER NOT NULL CHECK (slot BETWEEN 1 AND 4),
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  PRIMARY KEY (library_skill_id, slot)
);

CREATE INDEX idx_library_skill_tags_slug ON library_skill_tags(tag_slug);
)sql";

}  // namespace velmor::db::migration_texts
