// Checking, staging, restoring and deleting the skills to uninstall, then the emptied folders.
#include "scan/uninstall_skills.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "agents/detection.h"
#include "agents/instance_order.h"
#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/log.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "db/scan_state_rows.h"
#include "fs/staged_delete.h"
#include "scan/messages.h"

namespace velmor::scan {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// Uninstalls skills by renaming each one to a hidden sibling and deleting the siblings once every
// rename has worked. uninstall_scanned_skills gathers the roots and the last scan's paths for
// uninstall_skill_dirs, which runs check_paths, stage_all, delete_staged and
// remove_emptied_folders in that order. The list of home and staged pairs built by stage_all
// drives the later steps, and restore walks the same list when a rename fails. Failures up to the
// end of staging reach the caller; later ones are logged or just end a climb.
bool holds_skill_file(platform::FileOps& ops, const stdfs::path& folder) {
  auto st = ops.stat(folder / "SKILL.md");
  return st && st->type == EntryType::RegularFile;
}

Result<void> check_paths(std::span<const std::string> paths,
                         std::span<const std::string> last_scan_paths, platform::FileOps& ops) {
  if (paths.empty()) return fail(std::string(msg::kNothingToUninstall));
  // Both sets hold views into the spans' strings, so those strings must stay unchanged while the
  // loop runs. Matching is by exact text: "/a/b/" is refused when the scan listed "/a/b".
  const std::unordered_set<std::string_view> listed(last_scan_paths.begin(), last_scan_paths.end());
  std::unordered_set<std::string_view> seen;
  for (const std::string& path : paths) {
    // A repeat let through here would find its home already moved at the second rename and undo
    // the whole batch.
    if (!seen.insert(path).second)
      return fail(fmt::format(msg::kUninstallPathRepeated, echoed_input(path)));
    if (!listed.contains(path)) return fail(fmt::format(msg::kNotInLastScan, echoed_input(path)));
    // lstat looks at the entry itself, so a link whose target is gone still counts as present and
    // can be uninstalled.
    auto own = ops.lstat(path);
    if (!own) return fail(fmt::format(msg::kSkillDirMissing, echoed_input(path)));
    // A link is only ever unlinked; a real folder must be a skill, not any folder the last scan
    // happened to list (such as a scan root that holds a SKILL.md no longer).
    const bool link = own->type == EntryType::Link;
    if (!link && !(own->type == EntryType::Directory && holds_skill_file(ops, path))) {
      return fail(fmt::format(msg::kNotASkillDir, path));
    }
  }
  return {};
}

// Puts staged entries back, last first, never over anything; the text of what stayed staged.
std::optional<std::string> restore(std::span<const fs::StagedEntry> staged,
                                   platform::FileOps& ops) {
  std::vector<std::string> notes;
  // Reverse order matters for nested paths. If "/a/b" was staged before "/a", its staged name lies
  // inside "/a" and exists again only after "/a" is back.
  for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
    // Nothing is found under the staged name, so there is nothing to move back and no note is
    // made.
    if (!ops.lstat(it->staged)) continue;
    const std::string home = path_text(it->home);
    if (ops.lstat(it->home)) {
      notes.push_back(fmt::format(msg::kRestorePlaceTaken, home));
      continue;
    }
    // EEXIST covers a home that was taken between the check above and this move, so it gets the
    // same note.
    if (auto back = fs::restore_staged_entry(*it, ops); !back) {
      notes.push_back(back.error() == EEXIST ? fmt::format(msg::kRestorePlaceTaken, home)
                                             : fmt::format(msg::kRestoreMoveFailed, home,
                                                           io_error_text(back.error())));
    }
  }
  if (notes.empty()) return std::nullopt;
  return fmt::format(msg::kRestoreIncomplete, fmt::join(notes, msg::kRestoreNoteSeparator));
}

// Returns one pair per path, in the order given. On failure it first tries to move back what was
// already staged; nothing is deleted here.
Result<std::vector<fs::StagedEntry>> stage_all(std::span<const std::string> paths,
                                               platform::FileOps& ops) {
  std::vector<fs::StagedEntry> staged;
  for (const std::string& path : paths) {
    const auto parent = path_parent(stdfs::path(path));
    if (!parent) {
      if (auto left = restore(staged, ops)) return fail(std::move(*left));
      return fail(fmt::format(msg::kSkillDirNoParent, path));
    }
    // Staying in the same parent keeps the rename a move within one folder, and the UUID keeps
    // several skills staged in that folder apart.
    fs::StagedEntry entry{path, *parent / (std::string(fs::kUninstallPrefix) + uuid_text())};
    auto moved = ops.rename_noreplace(entry.home, entry.staged);
    if (!moved) {
      // An incomplete undo outranks the rename's own error, because its text names the entries
      // that could not be put back.
      if (auto left = restore(staged, ops)) return fail(std::move(*left));
      if (moved.error() == EACCES || moved.error() == EPERM) {
        return fail(std::string(msg::kCloseIdeFirst));
      }
      return fail(fmt::format(msg::kStageUninstallFailed, path, io_error_text(moved.error())));
    }
    // Recorded only after the rename worked, so restore is handed just the entries that really
    // moved.
    staged.push_back(std::move(entry));
  }
  return staged;
}

// One entry that cannot be removed does not stop the rest. There is no undo at this stage, since
// earlier entries may already be gone.
void delete_staged(std::span<const fs::StagedEntry> staged, platform::FileOps& ops) {
  for (const fs::StagedEntry& entry : staged) {
    if (auto removed = ops.remove_tree(entry.staged); !removed) {
      logger("velmor_lib::commands::skills")
          ->warn(msg::kUninstallCleanupLeft, path_text(entry.staged),
                 io_error_text(removed.error()));
    }
  }
}

// Climbs from each former home towards its root. For "/r/x/pdf" with root "/r" it tries to remove
// "/r/x", then stops at "/r". A home below none of the roots climbs until a removal fails or no
// parent is left.
void remove_emptied_folders(std::span<const fs::StagedEntry> staged,
                            std::span<const std::string> roots, platform::FileOps& ops) {
  std::vector<std::string> kept;
  // Roots and folders go through the same normalization, so a root given through a link or with a
  // trailing "/" still matches and is kept.
  for (const std::string& root : roots) kept.push_back(normalize_path_lenient(root, ops));
  const auto is_root = [&](const stdfs::path& folder) {
    const std::string normal = normalize_path_lenient(folder, ops);
    return std::any_of(kept.begin(), kept.end(), [&](const std::string& root) {
      return path_equal_components(std::string_view(normal), std::string_view(root));
    });
  };
  for (const fs::StagedEntry& entry : staged) {
    for (auto folder = path_parent(entry.home); folder && !is_root(*folder);
         folder = path_parent(*folder)) {
      // Removing a folder that still holds anything fails, which ends the climb.
      if (!ops.remove_dir(*folder)) break;
    }
  }
}

}  // namespace

std::string normalize_path_lenient(const stdfs::path& path, platform::FileOps& ops) {
  if (auto resolved = ops.canonical(path)) return path_text(*resolved);
  // A path that does not resolve can still be compared by its text; one made only of slashes ends
  // up empty.
  std::string text = path_text(path);
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

Result<std::vector<std::string>> uninstall_skill_dirs(std::span<const std::string> paths,
                                                      std::span<const std::string> last_scan_paths,
                                                      std::span<const std::string> roots,
                                                      platform::FileOps& ops) {
  if (auto checked = check_paths(paths, last_scan_paths, ops); !checked) {
    return fail(checked.error());
  }
  auto staged = stage_all(paths, ops);
  if (!staged) return fail(staged.error());
  delete_staged(*staged, ops);
  remove_emptied_folders(*staged, roots, ops);
  // Includes paths whose staged copy could not be deleted, since they are gone from their home all
  // the same.
  return std::vector<std::string>(paths.begin(), paths.end());
}

Result<std::vector<std::string>> uninstall_scanned_skills(db::Connection& connection,
                                                          const agents::DetectionContext& detection,
                                                          std::span<const std::string> paths,
                                                          std::span<const std::string> custom_roots,
                                                          platform::FileOps& ops) {
  auto state = db::read_skill_scan_state(connection);
  if (!state) return fail(state.error());
  std::vector<records::AgentInstance> instances = agents::collect_agent_instances(detection);
  agents::sort_by_instance_id(instances);
  // The roots only limit the clean-up of emptied folders; which paths may be uninstalled is
  // decided by last_scan_paths.
  std::vector<std::string> roots(custom_roots.begin(), custom_roots.end());
  for (const records::AgentInstance& instance : instances) {
    roots.insert(roots.end(), instance.skill_dirs.begin(), instance.skill_dirs.end());
  }
  return uninstall_skill_dirs(paths, state->last_scan_paths, roots, ops);
}

}  // namespace velmor::scan
