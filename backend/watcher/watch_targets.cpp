// collect_watch_targets.
#include "watcher/watch_targets.h"

#include <unordered_set>

#include "base/path_compare.h"
#include "base/path_text.h"
#include "scan/project_rules.h"
#include "scan/scan_paths.h"
#include "scan/scan_root.h"

namespace velmor::watcher {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;
using platform::WatchMode;

// Builds the list of folders to watch from the agents' skill folders, the library root and the
// project sources. Candidates are appended to one vector in a fixed order, the helpers adding each
// project's dot folders and scanned skills, and keep_distinct_folders then drops entries that are
// no folder, do not resolve or repeat an earlier one. Since the first occurrence wins, the append
// order decides which path and mode a folder listed twice keeps.
bool is_folder(platform::FileOps& ops, const stdfs::path& path) {
  auto st = ops.stat(path);
  return st && st->type == EntryType::Directory;
}

// The project's own dot folders: observed whole, since the agents keep their skills there.
void add_dot_folders(platform::FileOps& ops, const stdfs::path& project,
                     std::vector<WatchTarget>& targets) {
  auto names = ops.list_dir(project);
  if (!names) return;
  for (const std::string& name : *names) {
    if (!scan::has_hidden_name(name) || scan::is_project_skip_name(name)) continue;
    const stdfs::path entry = project / name;
    if (!is_folder(ops, entry)) continue;
    // The stat in is_folder has already looked through a link to its folder, so only lstat can
    // still tell that the entry is a link.
    auto own = ops.lstat(entry);
    if (own && own->type == EntryType::Link) {
      auto resolved = ops.canonical(entry);
      // This prefix test relies on `project` being canonical, as the caller passes it; a link that
      // does not resolve is skipped too.
      if (!resolved || !path_starts_with(*resolved, project)) continue;
    }
    targets.push_back({entry, WatchMode::Recursive});
  }
}

// The skills the project scan finds, and the folders between each and the project folder.
void add_project_skills(platform::FileOps& ops, const stdfs::path& project,
                        const std::optional<stdfs::path>& home, std::vector<WatchTarget>& targets) {
  const scan::RootScan found = scan::scan_root(project, std::nullopt, std::nullopt, home);
  for (const records::ScannedSkill& skill : found.skills) {
    auto resolved = ops.canonical(skill.path);
    // The canonical form lets the climb below meet the canonical project path; the scanned path
    // serves when resolving fails.
    const stdfs::path skill_path = resolved ? *resolved : stdfs::path(skill.path);
    targets.push_back({skill_path, WatchMode::Recursive});
    // Only folders inside the project: a project folder that is itself a skill adds none.
    for (auto folder = path_parent(skill_path);
         folder && path_starts_with(*folder, project) && !path_equal_components(*folder, project);
         folder = path_parent(*folder)) {
      // For a project /p with a skill at /p/tools/skills/a this adds /p/tools/skills, then
      // /p/tools. Skills side by side add the same folders again, which keep_distinct_folders
      // removes.
      targets.push_back({*folder, WatchMode::NonRecursive});
    }
  }
}

std::vector<WatchTarget> keep_distinct_folders(platform::FileOps& ops,
                                               std::vector<WatchTarget> listed) {
  std::vector<WatchTarget> kept;
  std::unordered_set<std::string> seen;
  for (WatchTarget& target : listed) {
    if (!is_folder(ops, target.path)) continue;
    auto resolved = ops.canonical(target.path);
    if (!resolved || !seen.insert(resolved->native()).second) continue;
    kept.push_back(std::move(target));
  }
  return kept;
}

}  // namespace

std::vector<WatchTarget> collect_watch_targets(std::span<const records::AgentInstance> instances,
                                               const std::optional<stdfs::path>& library_root,
                                               std::span<const std::string> sources,
                                               const std::optional<stdfs::path>& home,
                                               platform::FileOps& ops) {
  std::vector<WatchTarget> targets;
  for (const records::AgentInstance& instance : instances) {
    for (const std::string& dir : instance.skill_dirs) {
      targets.push_back({stdfs::path(dir), WatchMode::Recursive});
    }
  }
  if (library_root) targets.push_back({*library_root, WatchMode::Recursive});
  for (const std::string& source : sources) {
    auto project = ops.canonical(source);
    if (!project || !is_folder(ops, *project)) continue;
    targets.push_back({*project, WatchMode::NonRecursive});
    // Dot folders go in before the skills, so a .claude that is also a folder above a skill keeps
    // its recursive mode.
    add_dot_folders(ops, *project, targets);
    add_project_skills(ops, *project, home, targets);
  }
  return keep_distinct_folders(ops, std::move(targets));
}

}  // namespace velmor::watcher
