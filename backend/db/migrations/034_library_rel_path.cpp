// Migration 034_library_rel_path: a library skill is identified by its folder path; several may
// share a slug.
// Frozen: databases that applied it hold the checksum of these exact bytes. Change the schema
// with a new migration, never by editing this text.
#include "db/migrations/migration_texts.h"

namespace velmor::db::migration_texts {

extern const std::string_view kMigration034 = R"sql(
CREATE TABLE library_skills_new (
  id TEXT PRIMARY KEY,
  slug TEXT NOT NULL,
  rel_path TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT,
  version TEXT,
  icon TEXT,
  icon_blob_ref TEXT,
  icon_source TEXT CHECK (icon_source IN ('author', 'auto_system', 'custom')),
  content_hash TEXT NOT NULL,
  manifest_json TEXT NOT NULL,
  display_name TEXT,
  display_description TEXT,
  display_version TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

INSERT INTO library_skills_new (
  id, slug, rel_path, title, description, version, icon, icon_blob_ref, icon_source,
  content_hash, manifest_json, display_name, display_description, display_version,
  created_at, updated_at
)
SELECT
  id, slug, slug, title, description, version, icon, icon_blob_ref, icon_source,
  content_hash, manifest_json, display_name, display_description, display_version,
  created_at, updated_at
FROM library_skills;

DROP TABLE library_skills;
ALTER TABLE library_skills_new RENAME TO library_skills;

CREATE INDEX idx_library_skills_slug ON library_skills(slug);
)sql";

}  // namespace velmor::db::migration_texts
