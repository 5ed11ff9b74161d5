// The cloud update and its journalled form.
#include "cloud/cloud_update.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/io_error.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "cloud/copy_realign.h"
#include "cloud/messages.h"
#include "db/attribution_rows.h"
#include "db/download_snapshot_rows.h"
#include "db/library_skill_rows.h"
#include "db/operation_journal.h"
#include "db/transaction.h"
#include "fs/durable_content.h"
#include "fs/remove_path.h"
#include "library/record_from_folder.h"
#include "library/snapshot_expiry.h"
#include "library_store/library_layout.h"
#include "library_store/library_place.h"
#include "library_store/pending_work.h"
#include "skill/front_matter.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using records::AttributionRecord;
using records::LibrarySkillRecord;

// Replaces a library skill's folder with another version of its cloud skill while keeping the old
// content recoverable. The old folder is renamed to a snapshot, the new files take the freed path,
// and one transaction then describes both. Until that commit, a failure removes the new folder
// where needed and renames the snapshot back, so the order of rename, placing and rows must hold.
// After the commit come durability, snapshot expiry and the copy deployments, none of which undo
// the update.
constexpr std::string_view kSnapshotPrefix = ".velmor-lib-snapshot-";
// Passed to the expiry as the number of snapshots that stay for one skill folder: with 21 active
// ones, the oldest goes.
constexpr std::size_t kKeptSnapshots = 20;

// The skill folder and the snapshot holding its old content while the update runs.
struct UpdatePlace {
  // Absolute place of the skill, holding the old content before the rename and the new content
  // after the placing.
  stdfs::path folder;
  stdfs::path snapshot;
  // The uuid used in the snapshot folder's name and as the id of its database row, which lets the
  // two be matched.
  std::string snapshot_id;
};

// Moves the old content back; false when it stays in the snapshot.
bool restore_snapshot(const UpdatePlace& place, platform::FileOps& ops) {
  // The rename refuses an occupied destination, so whatever stands at `folder` must be removed
  // first or the old content stays where it is.
  return ops.rename_noreplace(place.snapshot, place.folder).has_value();
}

// A missing link is refused even when forced, and the caller relies on this when it dereferences
// the link afterwards. Force lifts only the hash comparison: with base "a1" and current content
// "b2" the update is refused, and with force it goes on.
Result<void> check_update_allowed(const LibrarySkillRecord& skill,
                                  const std::optional<AttributionRecord>& link, bool force) {
  if (!link) return fail(std::string(msg::kUpdateNoIdentity));
  if (!force && link->base_hash != skill.content_hash) {
    return fail(std::string(msg::kUpdateLocallyModified));
  }
  return {};
}

// Places the new content where the old folder was and checks it landed exactly there.
Result<void> place_update(deploy::DeployEnv& env, const LibrarySkillRecord& skill,
                          const UpdatePlace& place, const CloudUpdate& update) {
  auto placed = library_store::place_into_library(env.library_root, skill.rel_path, update.manifest,
                                                  update.files, env.ops);
  // Nothing has to be removed before the restore in this branch, as the placing returned no
  // folder.
  if (!placed) {
    const std::string& cause = placed.error().text;
    if (restore_snapshot(place, env.ops)) return fail(fmt::format(msg::kUpdatePlaceFailed, cause));
    return fail(fmt::format(msg::kUpdatePlaceFailedKept, path_text(place.snapshot), cause));
  }
  // Both sides are resolved before comparing, so different spellings of one folder count as equal.
  // If either cannot be resolved, the placing is treated as misplaced.
  const auto landed = env.ops.canonical(*placed);
  const auto expected = env.ops.canonical(place.folder);
  if (landed && expected && *landed == *expected) return {};
  // The placed folder goes even when it could not be resolved: it is this update's own, and
  // while it stands the old folder cannot come back.
  fs::remove_path_best_effort(*placed, env.ops);
  const std::string where = path_text(*placed);
  if (restore_snapshot(place, env.ops)) return fail(fmt::format(msg::kUpdateMisplaced, where));
  return fail(fmt::format(msg::kUpdateMisplacedKept, where, path_text(place.snapshot)));
}

// The rows of the installed version, all or nothing.
Result<void> record_update(db::Connection& connection, const LibrarySkillRecord& skill,
                           const AttributionRecord& link, const UpdatePlace& place,
                           const CloudUpdate& update) {
  // Read from the folder, which already holds the new version, and done before the transaction
  // opens so that file reading does not lengthen it.
  const skill::SkillFrontMatter front =
      skill::parse_skill_front_matter(library::read_skill_md_text(place.folder));
  const std::string manifest_json = records::serialize_skill_manifest(update.manifest);
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  // A missing name keeps the current title, whereas description and version are handed over as
  // parsed, even when absent.
  if (auto updated = db::update_library_skill_content(
          connection, skill.id, front.name ? *front.name : skill.title, front.description,
          front.version, update.manifest.content_hash, manifest_json);
      !updated) {
    return updated;
  }
  const library::FrontMatterIcon icon = library::front_matter_icon(front.icon);
  if (auto iconed = db::set_library_skill_author_icon(connection, skill.id, icon.icon); !iconed) {
    return iconed;
  }
  // Identity and workspace come from the existing link; only the version and the base hash move
  // on. The base hash becomes the new manifest's hash, so the next update sees the library as
  // unmodified until its content changes.
  const db::AttributionUpsert attribution{skill.id,
                                          std::string(update.owner_user_id),
                                          link.cloud_skill_id,
                                          link.workspace_id,
                                          link.workspace_type,
                                          std::string(update.cloud_version_id),
                                          update.manifest.content_hash};
  if (auto linked = db::upsert_attribution_row(connection, attribution); !linked) return linked;
  // Describes the step from old to new: the link's base version and hash on one side, the
  // installed version and hash on the other. `link` was read before the upsert, so it still
  // carries the old values.
  const db::DownloadSnapshotRecord snapshot{place.snapshot_id,
                                            path_text(place.folder),
                                            path_text(place.snapshot),
                                            link.cloud_skill_id,
                                            link.base_version,
                                            link.base_hash,
                                            std::string(update.cloud_version_id),
                                            update.manifest.content_hash};
  if (auto kept = db::insert_download_snapshot(connection, snapshot); !kept) return kept;
  // Each early return above leaves without this commit, so no partial set of rows remains.
  return transaction->commit();
}

// Everything up to the commit: after a failure the library and its rows are as they were.
Result<UpdatePlace> replace_library_content(deploy::DeployEnv& env, const CloudUpdate& update,
                                            const LibrarySkillRecord& skill,
                                            const AttributionRecord& link) {
  auto folder = library_store::library_entity_path(env.library_root, skill.rel_path);
  if (!folder) return fail(folder.error());
  // One id serves the folder and the row: "7f3c" gives the folder ".velmor-lib-snapshot-7f3c" and
  // the row id "7f3c".
  const std::string snapshot_id = uuid_text();
  auto snapshot = library_store::prepare_snapshot_path(
      env.library_root, fmt::format("{}{}", kSnapshotPrefix, snapshot_id));
  if (!snapshot) return fail(snapshot.error());
  const UpdatePlace place{std::move(*folder), std::move(*snapshot), snapshot_id};
  // Until the snapshot's row is committed the old content is recorded as waiting in it.
  library_store::PendingWork work;
  work.operation = "update_managed_cloud_skill";
  work.kind = library_store::PendingKind::Replace;
  work.library_skill_id = skill.id;
  work.mark = library_store::CommitMark::SnapshotRow;
  work.from = place.folder;
  work.to = place.snapshot;
  // Must be written before the rename. Otherwise an interruption between the two would leave the
  // skill folder gone with no note of where its content went.
  auto pending = library_store::record_pending_work(env.library_root, work, env.ops);
  if (!pending) return fail(pending.error());
  // Announced ahead of the first change, so the watcher does not take the update's own rename for
  // an outside edit.
  env.suppression.suppress_watcher_path(place.folder);
  // From here until the placing succeeds the skill has no folder at its path. A failed rename
  // needs no restore, because the old folder has not moved.
  if (auto aside = env.ops.rename_noreplace(place.folder, place.snapshot); !aside) {
    return fail(fmt::format(msg::kUpdateSnapshotFailed, io_error_text(aside.error())));
  }
  if (auto placed = place_update(env, skill, place, update); !placed) return fail(placed.error());
  if (auto recorded = record_update(env.connection, skill, link, place, update); !recorded) {
    // The new folder has to go first to free the path for the restore; the rows need no undoing,
    // as their transaction was not committed.
    fs::remove_path_best_effort(place.folder, env.ops);
    const std::string& cause = recorded.error().text;
    if (restore_snapshot(place, env.ops)) return fail(fmt::format(msg::kUpdateRowsFailed, cause));
    return fail(fmt::format(msg::kUpdateRowsFailedKept, path_text(place.snapshot), cause));
  }
  return place;
}

}  // namespace

Result<void> apply_cloud_update(deploy::DeployEnv& env, const CloudUpdate& update) {
  auto skill = db::library_skill_by_id(env.connection, update.library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  auto link = db::attribution_of(env.connection, update.library_skill_id, update.owner_user_id);
  if (!link) return fail(link.error());
  // Also guards the double dereference of `link` on the following step.
  if (auto allowed = check_update_allowed(**skill, *link, update.force); !allowed) return allowed;
  auto place = replace_library_content(env, update, **skill, **link);
  if (!place) return fail(place.error());
  // Runs after the commit and returns nothing to check, so it cannot turn a finished update into a
  // failure.
  fs::make_durable(place->folder, env.ops);
  // Snapshots are found by the folder's path text, the same form in which the row stored it. A
  // failure here returns before the copies are realigned.
  if (auto expired = library::expire_download_snapshots(env.connection, path_text(place->folder),
                                                        kKeptSnapshots, env.ops);
      !expired) {
    return expired;
  }
  return realign_copy_deployments(env.connection, env.library_root, update.library_skill_id,
                                  update.manifest, update.files, env.ops);
}

Result<void> apply_cloud_update_journaled(deploy::DeployEnv& env, const CloudUpdate& update) {
  db::LibraryOperation operation{.operation_type = std::string(db::operation_types::kCloudUpdate),
                                 .library_skill_id = std::string(update.library_skill_id),
                                 .source_path = std::string(update.cloud_version_id),
                                 .source_hash = update.manifest.content_hash};
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The update runs as an argument, after the journal row was opened, and its result decides how
  // that row is finished.
  return db::finish_library_operation(env.connection, *journal, apply_cloud_update(env, update),
                                      db::operation_phases::kDatabaseCommitted);
}

}  // namespace velmor::cloud
