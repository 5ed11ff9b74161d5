// Bringing a library skill's row up to date with its folder: when the folder's content differs
// from the recorded content hash, the new hash and manifest are stored and the title, description,
// version and author icon are taken from the folder's SKILL.md again. The user's display
// overrides, a custom icon, the tags and the account links are never touched.
//
// The work comes in two halves so that a caller can read folders without holding the database
// lock: read_library_folder touches only files, apply_library_folder_reading only the database.
#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "db/connection.h"
#include "records/library_skill_record.h"
#include "records/manifest.h"
#include "skill/front_matter.h"

namespace velmor::library_store {

// What a skill's folder held when it was read.
struct LibraryFolderReading {
  // None when the manifest could not be built (a vanished or unreadable folder).
  std::optional<records::SkillManifest> manifest;
  // The SKILL.md front matter, read only when the manifest's content hash differs from the
  // record's (a missing or unreadable SKILL.md reads as empty).
  std::optional<skill::SkillFrontMatter> front_matter;
};

// The front matter of `folder`/SKILL.md; a missing or unreadable file (text that is not UTF-8
// included) reads as one without front matter.
skill::SkillFrontMatter folder_front_matter(const std::filesystem::path& folder);

// Reads the folder of `record` below `root`: its manifest (through the manifest cache), and its
// SKILL.md only when the content changed. Touches no database and writes nothing. Fails only when
// the rel path is refused ("rel_path 为空", "非法 rel_path: {}").
Result<LibraryFolderReading> read_library_folder(const std::filesystem::path& root,
                                                 const records::LibrarySkillRecord& record);

// Stores what `reading` found, when the content changed, and returns the record to use from now
// on: the new title (the front matter's non-empty name, else the record's current title),
// description, version, content hash and manifest, and, unless the icon is custom, the front
// matter's icon as an author icon. An unchanged or unreadable folder writes nothing and returns
// `record`. `reading` must have been made for a record with `record`'s content hash. The content
// and the icon are two writes: when the icon's fails, the content's stays. Fails with the
// database error. Requires: DB lock held.
Result<records::LibrarySkillRecord> apply_library_folder_reading(
    db::Connection& connection, const records::LibrarySkillRecord& record,
    const LibraryFolderReading& reading);

// Both halves at once, as the project push needs it after writing into a library folder.
// Requires: DB lock held.
Result<records::LibrarySkillRecord> refresh_library_skill_row(
    db::Connection& connection, const std::filesystem::path& root,
    const records::LibrarySkillRecord& record);

}  // namespace velmor::library_store
