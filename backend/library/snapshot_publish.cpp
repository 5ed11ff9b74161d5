// publish_snapshot_to_space.
#include "library/snapshot_publish.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "fs/folder_trail.h"
#include "fs/make_dirs.h"
#include "fs/remove_path.h"
#include "library/ingest_name_taken.h"
#include "library/messages.h"
#include "library/safe_names.h"
#include "library/space_target.h"
#include "library_store/library_layout.h"
#include "library_store/library_place.h"
#include "library_store/messages.h"
#include "records/rfc3339.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::LibrarySkillRecord;
using records::SnapshotPublishResult;

// The answer when the library skill at the source's place in the space already holds exactly this
// content; nothing on disk is looked at.
Result<std::optional<SnapshotPublishResult>> reused_snapshot(db::Connection& connection,
                                                             const stdfs::path& root,
                                                             std::string_view workspace_id,
                                                             const LibrarySkillRecord& source,
                                                             std::string_view content_hash) {
  const auto rel_path = library_store::space_rel_path(workspace_id, source.slug);
  // A slug that cannot be used in the space means there is nothing to reuse, not a failure; the
  // caller goes on and derives a usable name.
  if (!rel_path) return std::nullopt;
  auto row = db::library_skill_by_rel_path(connection, *rel_path);
  if (!row) return fail(row.error());
  // Only the place of the source's own slug is tried. A row there with other content gives
  // nullopt, and so does an equal copy that was stored under a suffixed name such as "notes-2".
  if (!*row || (*row)->content_hash != content_hash) return std::nullopt;
  const LibrarySkillRecord& found = **row;
  auto place = library_store::library_entity_path(root, found.rel_path);
  if (!place) return fail(place.error());
  // The closing true marks a reused skill; a fresh copy is returned with false in that place.
  return SnapshotPublishResult{found.id,          found.slug,         found.rel_path,
                               path_text(*place), found.content_hash, true};
}

// Copies the manifest's files of `folder` to `rel_path` through the staging folder. The space
// folders made on the way are remembered in `trail`.
Result<stdfs::path> place_copy(const SpaceEnv& env, const stdfs::path& root,
                               const stdfs::path& folder, const records::SkillManifest& manifest,
                               std::string_view rel_path, fs::FolderTrail& trail) {
  // The files are located and the destination worked out before any folder is made, so a failure
  // in either leaves the disk as it was.
  auto files = skill::locate_manifest_files(folder, manifest.files);
  if (!files) return fail(files.error());
  auto destination = library_store::library_entity_path(root, rel_path);
  if (!destination) return fail(destination.error());
  const stdfs::path space_dir = path_parent(*destination).value_or(root);
  // Made through the trail and not by a plain make_dirs, so that the caller decides later whether
  // the new folders stay.
  if (auto made = trail.make_dirs(space_dir); !made) {
    return fail(fmt::format(library_store::msg::kCreatePlacementDirFailed, path_text(space_dir),
                            io_error_text(made.error())));
  }
  return library_store::place_into_library(root, rel_path, manifest, *files, env.ops);
}

// The snapshot's row: the source as it reads (display overrides already in the texts, and kept
// as overrides too), its icon and tags, and the content just copied.
LibrarySkillRecord snapshot_record(const LibrarySkillRecord& source,
                                   const records::SkillManifest& manifest, std::string slug,
                                   std::string rel_path) {
  // Starts from a full copy, so a field not assigned below keeps the source's value. A new field
  // that must differ between a snapshot and its source has to be set here.
  LibrarySkillRecord record = source;
  record.id = uuid_text();
  record.slug = std::move(slug);
  record.rel_path = std::move(rel_path);
  record.content_hash = manifest.content_hash;
  record.manifest_json = records::serialize_skill_manifest(manifest);
  record.created_at = records::now_rfc3339();
  // Taken from created_at instead of reading the clock again, so both times of a new row are
  // equal.
  record.updated_at = record.created_at;
  return record;
}

}  // namespace

// Works in the order manifest, reuse, name, copy, row, audit entry. The copy is placed before the
// row is inserted, so a row is not written for content that never arrived, and a failed insert
// takes the copy away again.
Result<SnapshotPublishResult> publish_snapshot_to_space(const SpaceEnv& env,
                                                        std::string_view source_library_skill_id,
                                                        std::string_view workspace_id) {
  if (workspace_id.empty()) return fail(std::string(msg::kSnapshotWorkspaceEmpty));
  auto row = db::library_skill_by_id(env.connection, source_library_skill_id);
  if (!row) return fail(row.error());
  if (!*row) return fail(std::string(msg::kSnapshotSourceMissing));
  // Refers into `row`, which therefore has to stay unchanged until the end of the function.
  const LibrarySkillRecord& source = **row;
  // The library folder may not exist yet, and it has to before its canonical form is asked for.
  // From here on paths are built from that form and not from env.library_root.
  if (auto made = fs::make_dirs(env.library_root, env.ops); !made) {
    return fail(fmt::format(library_store::msg::kCreateLibraryDirFailed,
                            path_text(env.library_root), io_error_text(made.error())));
  }
  auto root = canonical_space_root(env.library_root, env.ops);
  if (!root) return fail(root.error());
  auto folder = library_store::library_entity_path(*root, source.rel_path);
  if (!folder) return fail(folder.error());
  // Built from the files as they are now. The hash stored in the source's row is not consulted, so
  // both the reuse test and the new row describe the content actually on disk.
  auto manifest = skill::build_skill_manifest(*folder);
  if (!manifest) {
    return fail(
        fmt::format(msg::kSnapshotSourceUnreadable, path_text(*folder), manifest.error().text));
  }

  auto reused =
      reused_snapshot(env.connection, *root, workspace_id, source, manifest->content_hash);
  if (!reused) return fail(reused.error());
  // Returns before a name is chosen or a space folder is made; reuse writes no row and no audit
  // entry.
  if (*reused) return std::move(**reused);

  // The slug is made safe first and then tested in the target space: "my skill" becomes
  // "my-skill", and if that is taken, "my-skill-2" is tried next.
  const std::string slug = safe_dir_name(
      source.slug, ingest_name_taken(std::string(workspace_id), env.connection, *root, env.ops));
  auto rel_path = library_store::space_rel_path(workspace_id, slug);
  if (!rel_path) return fail(rel_path.error());
  // The space folders made for the copy go again with it when it cannot be kept.
  fs::FolderTrail trail(env.ops);
  auto placed = place_copy(env, *root, *folder, *manifest, *rel_path, trail);
  // The trail has not been told to keep anything yet, so the folders made on the way are undone on
  // this return.
  if (!placed) return fail(placed.error());

  const LibrarySkillRecord record = snapshot_record(source, *manifest, slug, *rel_path);
  if (auto inserted = db::insert_library_skill(env.connection, record); !inserted) {
    // The copy goes first, while the trail still stands; the space folders around it follow when
    // the trail is destroyed on return. A removal that fails does not hide the insert's error,
    // which is what the caller gets.
    fs::remove_path_best_effort(*placed, env.ops);
    return fail(fmt::format(msg::kSnapshotRowFailed, inserted.error().text));
  }
  // Called only once the row exists. Placed any earlier, a failed insert would leave the new space
  // folders behind.
  trail.keep();
  // Comes after the insert because it names the new record's id; the publish is already complete,
  // and the answer below does not depend on it.
  db::audit_library_skill(env.connection, db::audit_operations::kSnapshotPublish, record.id,
                          nlohmann::json{{"relPath", record.rel_path},
                                         {"sourceLibrarySkillId", source.id},
                                         {"workspaceId", workspace_id}});
  // The slug and rel path come from the new record, as they can differ from the source's when the
  // name had to change.
  return SnapshotPublishResult{record.id,          record.slug,         record.rel_path,
                               path_text(*placed), record.content_hash, false};
}

}  // namespace velmor::library
