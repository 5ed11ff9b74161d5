// replace_dir_staged and replace_target_dir.
#include "fs/folder_replace.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/log.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "fs/durable_content.h"
#include "fs/manifest_tree_write.h"
#include "fs/messages.h"
#include "fs/remove_path.h"
#include "fs/staged_copy_names.h"

namespace velmor::fs {

namespace stdfs = std::filesystem;

Result<void> replace_dir_staged(const stdfs::path& target, const stdfs::path& staging_dir,
                                const stdfs::path& backup_dir,
                                std::span<const records::ManifestFile> files,
                                const TreeContents& contents, platform::FileOps& ops,
                                const ReusableFiles* reuse, std::string_view given_uuid) {
  const std::string uuid = given_uuid.empty() ? uuid_text() : std::string(given_uuid);
  const stdfs::path staged = staging_dir / staged_copy_name(uuid);
  const stdfs::path backup = backup_dir / staged_backup_name(uuid);

  // The target is not touched until the whole new tree is written, so a failure here only needs
  // the staged copy removed.
  if (auto written = copy_manifest_tree(staged, files, contents, ops, reuse); !written) {
    remove_path_best_effort(staged, ops);
    return fail(fmt::format(msg::kReplaceStagingFailed, written.error().text));
  }
  // A target whose metadata cannot be read counts as absent. The final rename never replaces,
  // so a target that is there after all stays untouched and the swap fails.
  const bool had_target = ops.lstat(target).has_value();
  if (had_target) {
    // The old folder has to leave first because the final rename refuses an occupied target. From
    // here until that rename succeeds the old content is no longer at the target and waits under
    // the backup name.
    if (auto aside = ops.rename_noreplace(target, backup); !aside) {
      remove_path_best_effort(staged, ops);
      return fail(fmt::format(msg::kReplaceBackupFailed, io_error_text(aside.error())));
    }
  }
  if (auto placed = ops.rename_noreplace(staged, target); !placed) {
    if (had_target) {
      // This rename does not replace either: if something else has taken the target's place, the
      // old folder stays under its backup name and the log line tells where.
      if (auto back = ops.rename_noreplace(backup, target); !back) {
        logger("velmor_lib::sync")
            ->warn("could not move {} back to {}: {}", path_text(backup), path_text(target),
                   io_error_text(back.error()));
      }
    }
    remove_path_best_effort(staged, ops);
    return fail(fmt::format(msg::kReplaceSwapFailed, io_error_text(placed.error())));
  }
  if (had_target) {
    // Until this sync the backup may be the only content a power loss would leave, so the order of
    // these two calls matters. Without an old folder nothing is removed and no sync is made.
    make_durable(target, ops);
    remove_path_best_effort(backup, ops);
  }
  return {};
}

Result<void> replace_target_dir(const stdfs::path& target, const records::SkillManifest& manifest,
                                const TreeContents& contents, platform::FileOps& ops,
                                const ReusableFiles* reuse) {
  const auto parent = path_parent(target);
  if (!parent) return fail(std::string(msg::kTargetNoParent));
  // The parent serves as both folders, which makes both renames moves between siblings.
  return replace_dir_staged(target, *parent, *parent, manifest.files, contents, ops, reuse);
}

}  // namespace velmor::fs
