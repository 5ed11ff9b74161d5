// Writing and taking back the folder of a cloud install.
#include "cloud/install_folder_write.h"

#include <fmt/format.h>

#include <utility>

#include "base/io_error.h"
#include "base/log.h"
#include "base/not_found.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "cloud/messages.h"
#include "fs/durable_content.h"
#include "fs/folder_trail.h"
#include "fs/make_dirs.h"
#include "fs/manifest_tree_write.h"
#include "fs/messages.h"
#include "fs/remove_path.h"
#include "fs/staged_copy_names.h"
#include "library_store/library_layout.h"
#include "library_store/library_place.h"
#include "library_store/messages.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;

// Places a new folder, first making its parent folders through a trail so a failure, or a later
// undo, takes them away again.
Result<WrittenFolder> place_folder(const FolderWriteEnv& env, std::string_view rel_path,
                                   const records::SkillManifest& manifest,
                                   std::span<const records::DownloadedSkillFile> files) {
  auto destination = library_store::library_entity_path(env.library_root, rel_path);
  if (!destination) return fail(destination.error());
  auto trail = std::make_unique<fs::FolderTrail>(env.ops);
  // For a rel path such as ".spaces/w1/pdf" the folders leading to "pdf" have to exist before the
  // placement. A destination without a parent falls back to the library root.
  const stdfs::path parent = path_parent(*destination).value_or(env.library_root);
  if (auto made = trail->make_dirs(parent); !made) {
    return fail(fmt::format(library_store::msg::kCreatePlacementDirFailed, path_text(parent),
                            io_error_text(made.error())));
  }
  // Announced before the placement starts, so the watcher knows of the path by the time the first
  // change lands under it.
  env.suppression.suppress_watcher_path(env.library_root);
  auto placed =
      library_store::place_into_library(env.library_root, rel_path, manifest, files, env.ops);
  if (!placed) return fail(placed.error());
  // The missing backup marks this as a new folder: undo() then just removes it, and keep() has no
  // old content to delete. The trail moves along so that the parent folders stay removable until
  // the caller settles the write.
  return WrittenFolder(std::move(*placed), std::nullopt, std::move(trail), env.ops);
}

// The staged swap, keeping the old folder in the backup folder until the caller decides.
Result<WrittenFolder> swap_folder(const FolderWriteEnv& env, std::string_view library_skill_id,
                                  const stdfs::path& folder, const records::SkillManifest& manifest,
                                  std::span<const records::DownloadedSkillFile> files) {
  const stdfs::path staging_dir = library_store::library_staging_dir(env.library_root);
  const stdfs::path backup_dir = library_store::library_backups_dir(env.library_root);
  // Both folders are made before anything is copied or moved, so a failure here leaves the skill's
  // folder as it was.
  for (const stdfs::path& private_dir : {staging_dir, backup_dir}) {
    if (auto made = fs::make_dirs(private_dir, env.ops); !made) {
      return fail(fmt::format(library_store::msg::kCreatePrivateDirFailed, path_text(private_dir),
                              io_error_text(made.error())));
    }
  }
  env.suppression.suppress_watcher_path(folder);
  // One UUID names both the staged copy and the backup, which ties the two to the same swap and
  // keeps them apart from those of another install.
  const std::string uuid = uuid_text();
  const stdfs::path staged = staging_dir / fs::staged_copy_name(uuid);
  const stdfs::path backup = backup_dir / fs::staged_backup_name(uuid);
  // The new content is written out completely before the old folder is touched. A failed copy
  // therefore costs no more than the partial staged tree, which is removed at once.
  if (auto written = fs::copy_manifest_tree(staged, manifest.files, files, env.ops); !written) {
    fs::remove_path_best_effort(staged, env.ops);
    return fail(fmt::format(fs::msg::kReplaceStagingFailed, written.error().text));
  }
  // The record is written before the first rename, because from that rename on the old content
  // lies under the backup name. Its mark is the manifest's content hash, the same value
  // record_reused_install writes to the skill's row, so the two can be compared to tell whether
  // the install was committed.
  library_store::PendingWork work;
  work.operation = "install_cloud_skill_to_library";
  work.kind = library_store::PendingKind::Replace;
  work.library_skill_id = std::string(library_skill_id);
  work.mark = library_store::CommitMark::SkillHash;
  work.mark_value = manifest.content_hash;
  work.from = folder;
  work.to = backup;
  auto pending = library_store::record_pending_work(env.library_root, work, env.ops);
  if (!pending) {
    fs::remove_path_best_effort(staged, env.ops);
    return fail(pending.error());
  }
  // Nothing has moved if this rename fails, so dropping the staged copy is all the cleanup the
  // folders need.
  if (auto aside = env.ops.rename_noreplace(folder, backup); !aside) {
    fs::remove_path_best_effort(staged, env.ops);
    return fail(fmt::format(fs::msg::kReplaceBackupFailed, io_error_text(aside.error())));
  }
  // Between the two renames nothing stands at `folder`. Should something appear there in that gap,
  // the no-replace rename fails instead of overwriting it, and the old folder is moved back from
  // the backup.
  if (auto placed = env.ops.rename_noreplace(staged, folder); !placed) {
    fs::remove_path_best_effort(staged, env.ops);
    if (auto back = env.ops.rename_noreplace(backup, folder); !back) {
      logger("velmor_lib")
          ->warn("could not move {} back to {}: {}", path_text(backup), path_text(folder),
                 io_error_text(back.error()));
    }
    return fail(fmt::format(fs::msg::kReplaceSwapFailed, io_error_text(placed.error())));
  }
  // No trail is passed, since the folder's parents were already there. The pending record moves
  // into the result and so lasts until the swap is kept or undone.
  return WrittenFolder(folder, backup, nullptr, env.ops, std::move(*pending));
}

// A folder may be written anew where nothing is, for a top-level skill or one in a space folder.
bool may_recreate(std::string_view rel_path) {
  // "pdf" has no slash and passes; ".spaces/w1/pdf" passes by its first segment; "tools/pdf" does
  // not.
  const auto slash = rel_path.find('/');
  return slash == std::string_view::npos ||
         rel_path.substr(0, slash) == library_store::kSpacesDirName;
}

}  // namespace

// The file operations are held by address, so they must outlive this object.
WrittenFolder::WrittenFolder(stdfs::path folder, std::optional<stdfs::path> backup,
                             std::unique_ptr<fs::FolderTrail> trail, platform::FileOps& ops,
                             std::optional<library_store::PendingRecord> pending)
    : folder_(std::move(folder)),
      backup_(std::move(backup)),
      trail_(std::move(trail)),
      ops_(&ops),
      pending_(std::move(pending)) {}

// Ownership of the undo passes to the new object. The settled flag is copied before the source's
// is set, so moving an already settled folder does not make it undoable again.
WrittenFolder::WrittenFolder(WrittenFolder&& other) noexcept
    : folder_(std::move(other.folder_)),
      backup_(std::move(other.backup_)),
      trail_(std::move(other.trail_)),
      ops_(other.ops_),
      pending_(std::move(other.pending_)),
      settled_(other.settled_) {
  // A moved-from optional still holds a value, so it is emptied explicitly. Marking the source
  // settled stops its destructor from removing the folder that now belongs to this object.
  other.pending_.reset();
  other.settled_ = true;
}

// The undo runs before the members are destroyed, so the written folder is taken away before the
// trail tries to remove the parents around it. A backup path returned by undo() is dropped here;
// the log keeps it.
WrittenFolder::~WrittenFolder() {
  if (!settled_) undo();
}

// Meant for after the rows are committed, because the old content cannot be brought back
// afterwards. Settling comes first, so the destructor leaves the folder alone.
void WrittenFolder::keep() {
  settled_ = true;
  if (trail_) trail_->keep();
  if (backup_) {
    // The new content is made durable before the backup goes, so that a crash in between does not
    // cost both copies.
    fs::make_durable(folder_, *ops_);
    fs::remove_path_best_effort(*backup_, *ops_);
  }
  // Dropped last, so the record still stands if the process ends during the cleanup above.
  pending_.reset();
}

// After keep() or an earlier take_back() this does nothing and returns nullopt, so a backup path
// is handed out by the first call alone.
std::optional<stdfs::path> WrittenFolder::take_back() {
  if (settled_) return std::nullopt;
  return undo();
}

std::optional<stdfs::path> WrittenFolder::undo() {
  // Set before any work, so a failed undo is not tried again by the destructor.
  settled_ = true;
  if (!backup_) {
    fs::remove_path_best_effort(folder_, *ops_);
    return std::nullopt;  // the trail, dropped after this, removes the folders made for the new one
  }
  // When the new content cannot go, the old folder cannot come back either: it stays in the
  // backup folder rather than being mixed with the new one.
  if (auto gone = ops_->remove_tree(folder_); !gone && !is_not_found_errno(gone.error())) {
    logger("velmor_lib")
        ->warn("could not remove {}: {}", path_text(folder_), io_error_text(gone.error()));
    return backup_;
  }
  // The path was cleared above or was already empty. Anything created there since makes the rename
  // fail, and the old content then stays in the backup.
  if (auto back = ops_->rename_noreplace(*backup_, folder_); !back) {
    logger("velmor_lib")
        ->warn("could not move {} back to {}: {}", path_text(*backup_), path_text(folder_),
               io_error_text(back.error()));
    return backup_;
  }
  return std::nullopt;
}

Result<WrittenFolder> place_new_install(const FolderWriteEnv& env, std::string_view rel_path,
                                        const records::SkillManifest& manifest,
                                        std::span<const records::DownloadedSkillFile> files) {
  return place_folder(env, rel_path, manifest, files);
}

Result<WrittenFolder> overwrite_library_entity(
    const FolderWriteEnv& env, std::string_view library_skill_id, std::string_view rel_path,
    const records::SkillManifest& manifest, std::span<const records::DownloadedSkillFile> files) {
  auto folder = library_store::library_entity_path(env.library_root, rel_path);
  if (!folder) return fail(folder.error());
  // stat follows links, so a link to a directory takes the swap as well.
  const auto target = env.ops.stat(*folder);
  if (target && target->type == platform::EntryType::Directory) {
    return swap_folder(env, library_skill_id, *folder, manifest, files);
  }
  if (may_recreate(rel_path)) {
    // lstat looks at the entry itself. A broken link fails the stat above but is found here, so
    // its place does not count as empty. An lstat error other than not-found proves no absence
    // either and ends in the missing-entity text.
    const auto entry = env.ops.lstat(*folder);
    if (!entry && is_not_found_errno(entry.error())) {
      return place_folder(env, rel_path, manifest, files);
    }
  }
  return fail(fmt::format(msg::kLibraryEntityMissing, path_text(*folder)));
}

}  // namespace velmor::cloud
