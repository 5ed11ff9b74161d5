// pull_project_copy and the take-back of a project copy into the library.
#include "deploy/project_pull.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "deploy/copy_status.h"
#include "deploy/messages.h"
#include "deploy/project_copy.h"
#include "fs/durable_content.h"
#include "fs/remove_path.h"
#include "fs/reusable_files.h"
#include "fs/staged_delete.h"
#include "library_store/library_layout.h"
#include "library_store/library_place.h"
#include "library_store/pending_work.h"
#include "library_store/row_refresh.h"
#include "records/manifest.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;

// The texts are chosen at run time and formatted through fmt::runtime, so their placeholders are
// not checked at compile time. The plain failure texts are given one argument, the cause; the two
// "kept" texts are given two, the snapshot path and then the cause. A changed text has to keep
// that number and order.
struct TakeBackTexts {
  std::string_view snapshot_prefix;
  std::string_view snapshot_failed;
  std::string_view place_failed;
  std::string_view place_failed_kept;
  std::string_view record_failed;
  std::string_view record_failed_kept;
};

// The values are matched to the fields by position and all have the same type, so two swapped
// entries would still compile and report the wrong failure.
constexpr TakeBackTexts kPullTexts{".velmor-project-snapshot-", msg::kPullSnapshotFailed,
                                   msg::kPullPlaceFailed,       msg::kPullPlaceFailedKept,
                                   msg::kPullRecordFailed,      msg::kPullRecordFailedKept};
constexpr TakeBackTexts kKeepTargetTexts{
    ".velmor-divergence-snapshot-", msg::kKeepTargetSnapshotFailed,
    msg::kKeepTargetPlaceFailed,    msg::kKeepTargetPlaceFailedKept,
    msg::kKeepTargetRecordFailed,   msg::kKeepTargetRecordFailedKept};

// Moves the snapshot back to the library folder without replacing anything there, and words the
// failure by whether that worked.
Error restore_library_folder(const fs::StagedEntry& snapshot, std::string_view restored_text,
                             std::string_view kept_text, const std::string& cause,
                             platform::FileOps& ops) {
  // The snapshot entry holds both the original place and the staged one, so it is enough to undo
  // the move. If something already stands at the original place the restore fails, and the old
  // content stays in the snapshot that the second text names.
  if (fs::restore_staged_entry(snapshot, ops)) {
    return Error(fmt::format(fmt::runtime(restored_text), cause));
  }
  return Error(fmt::format(fmt::runtime(kept_text), path_text(snapshot.staged), cause));
}

}  // namespace

Result<void> record_pulled_content(db::Connection& connection, std::string_view library_skill_id,
                                   std::string_view title,
                                   const std::optional<std::string>& description,
                                   const std::optional<std::string>& version,
                                   const std::optional<std::string>& icon,
                                   const records::SkillManifest& manifest,
                                   std::string_view deployment_id) {
  // The same manifest supplies the JSON, the library row's hash and the deployed hash, so the rows
  // cannot disagree with one another. Serializing comes before the transaction opens.
  const std::string manifest_json = records::serialize_skill_manifest(manifest);
  // Each early return below leaves the transaction without a commit, which is what keeps a
  // half-written set of rows from being stored.
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  if (auto written =
          db::update_library_skill_content(connection, library_skill_id, title, description,
                                           version, manifest.content_hash, manifest_json);
      !written) {
    return written;
  }
  if (auto written = db::set_library_skill_author_icon(connection, library_skill_id, icon);
      !written) {
    return written;
  }
  // After a take-back the copy, the library and the deployed hash are all the same. With deployed
  // A, library A and copy B before, all three are B afterwards, so the next comparison finds
  // nothing changed.
  if (auto written = db::set_deployment_health(connection, deployment_id, DeploymentHealth::Ok,
                                               manifest.content_hash, std::nullopt);
      !written) {
    return written;
  }
  return transaction->commit();
}

// Everything that can fail without touching the library is done first: the snapshot path, the file
// lookup and the pending record. Then the old folder is moved aside, the copy's files are placed
// and the rows are written. From the move on, each failure path has to try to put the old folder
// back.
Result<void> take_back_project_copy(DeployEnv& env, const records::LibrarySkillRecord& skill,
                                    const stdfs::path& library_folder,
                                    const stdfs::path& copy_folder,
                                    const records::SkillManifest& copy_manifest,
                                    std::string_view deployment_id, TakeBack variant,
                                    const records::SkillManifest* earlier) {
  const TakeBackTexts& texts = variant == TakeBack::Pull ? kPullTexts : kKeepTargetTexts;
  auto snapshot_path = library_store::prepare_snapshot_path(
      env.library_root, std::string(texts.snapshot_prefix) + uuid_text());
  if (!snapshot_path) return fail(snapshot_path.error());
  const fs::StagedEntry snapshot{library_folder, *snapshot_path};
  // Unchanged files are taken over from the previous library folder, which the snapshot holds
  // by then and which is deleted once the take-back is done.
  std::optional<fs::ReusableFiles> reuse;
  // The match is given the snapshot path although the folder is not there yet; the rename below
  // brings it there before placing makes use of the result. Giving the library folder's path would
  // point at a place that is empty by then.
  if (earlier)
    reuse = fs::match_reusable_files(snapshot.staged, earlier->files, copy_manifest.files);
  // This points into the local above, which has to stay alive until placing is done. Null means
  // every file is copied.
  const fs::ReusableFiles* reused = reuse ? &*reuse : nullptr;
  auto contents = skill::locate_manifest_files(copy_folder, copy_manifest.files);
  if (!contents) return fail(contents.error());

  // Until the rows name the copy's content, the old content is recorded as waiting in the
  // snapshot.
  library_store::PendingWork work;
  work.operation = variant == TakeBack::Pull ? "pull_project_deployment" : "keep_target";
  work.kind = library_store::PendingKind::Replace;
  work.library_skill_id = skill.id;
  work.mark = library_store::CommitMark::SkillHash;
  // This is the hash that record_pulled_content writes into the library row, so the row and the
  // mark agree once that transaction has committed. The two must come from the same manifest.
  work.mark_value = copy_manifest.content_hash;
  work.from = library_folder;
  work.to = snapshot.staged;
  // The record is made before the rename, so the old content never sits in the snapshot without a
  // note of where it belongs.
  auto pending = library_store::record_pending_work(env.library_root, work, env.ops);
  if (!pending) return fail(pending.error());
  // Announced before the first change to the folder, so that the move is covered as well as the
  // placing.
  env.suppression.suppress_watcher_path(library_folder);
  // If this fails the library folder still stands at its place, so there is nothing to restore and
  // only the snapshot text is needed.
  if (auto moved = env.ops.rename_noreplace(library_folder, snapshot.staged); !moved) {
    return fail(fmt::format(fmt::runtime(texts.snapshot_failed), io_error_text(moved.error())));
  }
  // No removal comes before the restore on this path, so the old folder returns only if the failed
  // placing left nothing at its place; otherwise the error names the snapshot.
  if (auto placed = library_store::place_into_library(env.library_root, skill.rel_path,
                                                      copy_manifest, *contents, env.ops, reused);
      !placed) {
    return fail(restore_library_folder(snapshot, texts.place_failed, texts.place_failed_kept,
                                       placed.error().text, env.ops));
  }

  // Read from the folder just placed, so the rows describe what the library now holds.
  const skill::SkillFrontMatter front = library_store::folder_front_matter(library_folder);
  // The title is never blanked by a copy: with a missing or empty name, the title "Notes" in the
  // loaded row stays "Notes".
  const std::string title = front.name && !front.name->empty() ? *front.name : skill.title;
  if (auto recorded =
          record_pulled_content(env.connection, skill.id, title, front.description, front.version,
                                front.icon, copy_manifest, deployment_id);
      !recorded) {
    // The new content has to go first, because the restore does not replace anything. If the
    // removal does not succeed the restore fails too, and the old content remains in the snapshot.
    fs::remove_path_best_effort(library_folder, env.ops);
    return fail(restore_library_folder(snapshot, texts.record_failed, texts.record_failed_kept,
                                       recorded.error().text, env.ops));
  }
  // The order matters: the snapshot is the last complete form of the old content, so the new
  // folder is flushed to disk before it is deleted.
  fs::make_durable(library_folder, env.ops);
  // The rows are already committed here, so a snapshot that cannot be deleted does not turn the
  // finished take-back into a failure.
  fs::remove_path_best_effort(snapshot.staged, env.ops);
  return {};
}

Result<records::ProjectDeploymentResult> pull_project_copy(DeployEnv& env,
                                                           std::string_view library_skill_id,
                                                           std::string_view project_root) {
  auto copy = find_project_copy(env.connection, env.library_root, library_skill_id, project_root,
                                LibraryRowRefresh::Keep);
  if (!copy) return fail(copy.error());
  auto copy_manifest = skill::build_skill_manifest(copy->copy_folder);
  if (!copy_manifest) {
    return fail(fmt::format(msg::kProjectSkillDirUnreadable, path_text(copy->copy_folder),
                            copy_manifest.error().text));
  }
  // Unlike resolve_divergence, a pull does not fall back on the hash stored in the row; an
  // unreadable library folder ends it here.
  auto library = skill::build_skill_manifest(copy->library_folder);
  if (!library) return fail(library.error());

  // With deployed A: copy A and library B is behind, copy B and library C is diverged, copy B and
  // library A is locally modified. Only the last may be pulled, since only there does replacing
  // the library lose no library change.
  switch (copy_status_from_hashes(copy_manifest->content_hash, copy->deployment.deployed_hash,
                                  library->content_hash)) {
    case DeploymentHealth::Behind:
      return fail(std::string(msg::kPullBehindRefused));
    case DeploymentHealth::Diverged:
      return fail(std::string(msg::kPullDivergedRefused));
    case DeploymentHealth::LocallyModified:
      if (auto taken = take_back_project_copy(env, copy->skill, copy->library_folder,
                                              copy->copy_folder, *copy_manifest,
                                              copy->deployment.id, TakeBack::Pull, &*library);
          !taken) {
        return fail(taken.error());
      }
      break;
    // Whatever is left needs no take-back, so both the library and the stored deployed hash stay
    // as they are.
    default:
      break;
  }
  return project_copy_result(copy->deployment);
}

}  // namespace velmor::deploy
