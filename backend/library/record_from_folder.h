// New library records made from skill folders: the record of a folder that already lies where
// the library keeps it, and the rules every such record follows (author texts from the front
// matter, the author icon, a new id and one clock reading for both times). Reads files only;
// writes nothing to disk or to the database, takes no lock and may run on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "records/enums.h"
#include "records/library_skill_record.h"
#include "records/manifest.h"
#include "skill/front_matter.h"

namespace velmor::library {

// The three icon fields of a record made from a folder.
struct FrontMatterIcon {
  std::optional<std::string> icon;
  std::optional<std::string> icon_blob_ref;  // always absent
  std::optional<records::IconSource> icon_source;
};

// The front matter's `icon` trimmed of Unicode white space, with source "author"; all three
// absent when there is no icon or only white space.
FrontMatterIcon front_matter_icon(const std::optional<std::string>& icon);

// The text of `folder`/SKILL.md when it is a regular file inside the folder (links followed only
// while they stay inside) holding valid UTF-8; every other case gives the empty text.
std::string read_skill_md_text(const std::filesystem::path& folder);

// A new record for content described by `manifest`: a new id, `rel_path` and `slug` as given,
// title from the front matter's name (else the slug), description, version and icon from the
// front matter, the manifest's hash and compact JSON, no overrides or tags, and both times from
// one clock reading.
records::LibrarySkillRecord new_library_record(const records::SkillManifest& manifest,
                                               const skill::SkillFrontMatter& front_matter,
                                               std::string rel_path, std::string slug);

struct FolderRecord {
  records::LibrarySkillRecord record;
  records::SkillManifest manifest;  // rootPath is the folder resolved
};

// The record of the skill folder `folder` with its manifest. Fails with the manifest builder's
// text, or "库内技能实体缺少 SKILL.md: {}" (the folder as passed) when the manifest lists no
// top-level SKILL.md. An unreadable SKILL.md is no failure: the record then has only the slug as
// title.
Result<FolderRecord> build_library_skill_record(const std::filesystem::path& folder,
                                                std::string rel_path, std::string slug);

// True when the manifest lists a file "SKILL.md" at the folder's top level (case-sensitive).
bool lists_top_level_skill_md(const records::SkillManifest& manifest);

}  // namespace velmor::library
