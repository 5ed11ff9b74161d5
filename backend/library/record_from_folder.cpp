// Records of library skills made from folders.
#include "library/record_from_folder.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/path_text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "base/white_space.h"
#include "library/messages.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "skill/skill_file_reader.h"

namespace velmor::library {

namespace stdfs = std::filesystem;

FrontMatterIcon front_matter_icon(const std::optional<std::string>& icon) {
  if (!icon) return {};
  const std::string_view trimmed = trim_white_space(*icon);
  if (trimmed.empty()) return {};
  return FrontMatterIcon{std::string(trimmed), std::nullopt, records::IconSource::Author};
}

std::string read_skill_md_text(const stdfs::path& folder) {
  auto bytes = skill::read_skill_file(folder, "SKILL.md");
  if (!bytes) return {};
  std::string text(bytes->begin(), bytes->end());
  // A text that the lossy conversion changes was not valid UTF-8, so it is dropped whole rather
  // than stored in altered form.
  if (lossy_utf8(text) != text) return {};
  return text;
}

records::LibrarySkillRecord new_library_record(const records::SkillManifest& manifest,
                                               const skill::SkillFrontMatter& front_matter,
                                               std::string rel_path, std::string slug) {
  records::LibrarySkillRecord record;
  record.id = uuid_text();
  const std::string now = records::now_rfc3339();
  FrontMatterIcon icon = front_matter_icon(front_matter.icon);
  // The slug is copied here before the next statement moves it away. With no name in the front
  // matter, slug "pdf-tools" also gives title "pdf-tools".
  record.title = front_matter.name ? *front_matter.name : slug;
  record.slug = std::move(slug);
  record.rel_path = std::move(rel_path);
  record.description = front_matter.description;
  record.version = front_matter.version;
  record.icon = std::move(icon.icon);
  record.icon_blob_ref = std::move(icon.icon_blob_ref);
  record.icon_source = icon.icon_source;
  record.content_hash = manifest.content_hash;
  record.manifest_json = records::serialize_skill_manifest(manifest);
  record.created_at = now;
  record.updated_at = now;
  return record;
}

bool lists_top_level_skill_md(const records::SkillManifest& manifest) {
  return std::any_of(manifest.files.begin(), manifest.files.end(),
                     [](const records::ManifestFile& file) { return file.path == "SKILL.md"; });
}

Result<FolderRecord> build_library_skill_record(const stdfs::path& folder, std::string rel_path,
                                                std::string slug) {
  auto manifest = skill::build_skill_manifest(folder);
  if (!manifest) return fail(manifest.error());
  if (!lists_top_level_skill_md(*manifest)) {
    return fail(fmt::format(msg::kEntityMissingSkillMd, path_text(folder)));
  }
  // Reads through the manifest's resolved root, the same folder whose files were hashed.
  const skill::SkillFrontMatter front =
      skill::parse_skill_front_matter(read_skill_md_text(manifest->root_path));
  records::LibrarySkillRecord record =
      new_library_record(*manifest, front, std::move(rel_path), std::move(slug));
  // The manifest may be moved only now, since new_library_record read its hash and files by
  // reference.
  return FolderRecord{std::move(record), std::move(*manifest)};
}

}  // namespace velmor::library
