// refresh_library_skill_row and its two halves.
#include "library_store/row_refresh.h"

#include <cassert>
#include <string>

#include "base/path_text.h"
#include "db/library_skill_rows.h"
#include "library_store/library_layout.h"
#include "scan/scanned_skill.h"
#include "skill/manifest.h"

namespace velmor::library_store {

// Brings a skill's database row in line with its folder when the content hash has changed.
// read_library_folder does the disk work and returns a manifest, plus front matter if the hashes
// differ. apply_library_folder_reading writes the row and returns the updated record. Both halves
// must get the same record, since each compares the folder's hash with the record's.
skill::SkillFrontMatter folder_front_matter(const std::filesystem::path& folder) {
  auto text = scan::read_skill_md(path_text(folder));
  if (!text || !*text) return {};
  return skill::parse_skill_front_matter(**text);
}

Result<LibraryFolderReading> read_library_folder(const std::filesystem::path& root,
                                                 const records::LibrarySkillRecord& record) {
  auto folder = library_entity_path(root, record.rel_path);
  if (!folder) return fail(folder.error());
  LibraryFolderReading reading;
  auto manifest = skill::build_skill_manifest(*folder);
  // A folder that yields no manifest gives an empty reading, not a failure, and the row then stays
  // as it is.
  if (!manifest) return reading;
  if (manifest->content_hash != record.content_hash)
    reading.front_matter = folder_front_matter(*folder);
  reading.manifest = std::move(*manifest);
  return reading;
}

Result<records::LibrarySkillRecord> apply_library_folder_reading(
    db::Connection& connection, const records::LibrarySkillRecord& record,
    const LibraryFolderReading& reading) {
  // With equal hashes nothing is written, and the front matter, which was never read, is not
  // touched.
  if (!reading.manifest || reading.manifest->content_hash == record.content_hash) return record;
  assert(reading.front_matter);
  const skill::SkillFrontMatter& front = *reading.front_matter;

  records::LibrarySkillRecord updated = record;
  // A missing or empty name keeps the old title, whereas a missing description or version clears
  // the old one.
  if (front.name && !front.name->empty()) updated.title = *front.name;
  updated.description = front.description;
  updated.version = front.version;
  updated.content_hash = reading.manifest->content_hash;
  updated.manifest_json = records::serialize_skill_manifest(*reading.manifest);
  if (auto written = db::update_library_skill_content(connection, updated.id, updated.title,
                                                      updated.description, updated.version,
                                                      updated.content_hash, updated.manifest_json);
      !written) {
    return fail(written.error());
  }
  // The author's icon is stored even when a custom one is in use.
  if (auto written = db::set_library_skill_author_icon(connection, updated.id, front.icon);
      !written) {
    return fail(written.error());
  }
  // A custom icon survives the refresh. Otherwise the returned record takes the author's icon, and
  // without one its source becomes empty.
  if (updated.icon_source != records::IconSource::Custom) {
    updated.icon = front.icon;
    updated.icon_blob_ref.reset();
    updated.icon_source = front.icon ? std::optional(records::IconSource::Author) : std::nullopt;
  }
  return updated;
}

Result<records::LibrarySkillRecord> refresh_library_skill_row(
    db::Connection& connection, const std::filesystem::path& root,
    const records::LibrarySkillRecord& record) {
  auto reading = read_library_folder(root, record);
  if (!reading) return fail(reading.error());
  return apply_library_folder_reading(connection, record, *reading);
}

}  // namespace velmor::library_store
