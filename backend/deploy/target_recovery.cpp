// recover_deployment_targets.
#include "deploy/target_recovery.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "base/io_error.h"
#include "base/log.h"
#include "base/not_found.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "db/deployment_rows.h"
#include "db/deployment_targets.h"
#include "db/library_skill_rows.h"
#include "deploy/link_inspect.h"
#include "deploy/target_leftovers.h"
#include "fs/deferred_removals.h"
#include "fs/durable_content.h"
#include "fs/staged_copy_names.h"
#include "fs/staged_delete.h"
#include "library_store/library_layout.h"
#include "library_store/staging_places.h"
#include "skill/manifest.h"

namespace velmor::deploy {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;
using records::DeploymentMode;
using records::DeploymentRecord;

auto recovery_log() { return logger("velmor_lib::recovery"); }

// In the name of keep_both's visible backup of a project copy.
constexpr std::string_view kDivergedMarker = "-diverged-backup-";

std::string key_of(const stdfs::path& path) { return portable_path_string(path); }

// The staged copy and the backup that one id ties together.
struct CopyPair {
  bool staged = false;
  bool backup = false;
};

class TargetRecovery {
 public:
  TargetRecovery(db::Connection& connection, const stdfs::path& library_root,
                 const std::vector<std::string>& target_paths, platform::FileOps& ops)
      : connection_(connection), library_root_(library_root), ops_(ops) {
    std::set<std::string> seen;
    for (const std::string& text : target_paths) {
      const auto parent = path_parent(stdfs::path(text));
      if (parent && seen.insert(key_of(*parent)).second) folders_.push_back(*parent);
    }
  }

  // Every folder that can hold a deployment target: those of the rows, then the agents', then
  // those where a command recorded that it stages.
  std::vector<stdfs::path> folders(const std::vector<std::string>& agent_skill_dirs,
                                   const std::vector<stdfs::path>& staging_dirs) const {
    std::vector<stdfs::path> out = folders_;
    std::set<std::string> seen;
    for (const stdfs::path& folder : folders_) seen.insert(key_of(folder));
    for (const std::string& dir : agent_skill_dirs) {
      const stdfs::path folder(dir);
      if (seen.insert(key_of(folder)).second) out.push_back(folder);
    }
    for (const stdfs::path& folder : staging_dirs) {
      if (seen.insert(key_of(folder)).second) out.push_back(folder);
    }
    return out;
  }

  // `later`, when given, takes the removal of copies that were never placed.
  Result<void> visit(const stdfs::path& folder, fs::DeferredRemovals* later) {
    later_ = later;
    const auto st = ops_.lstat(folder);
    if (!st || st->type != EntryType::Directory) {
      if (st && st->type == EntryType::Link) {
        recovery_log()->info("{} is a link; not looked into", path_text(folder));
      }
      return {};
    }
    auto listed = ops_.list_dir(folder);
    if (!listed) return {};
    ++counts.folders;
    std::map<std::string, CopyPair> copies;
    std::vector<std::pair<std::string, Leftover>> asides;
    for (const std::string& name : *listed) {
      if (!name.starts_with(".velmor-")) continue;
      const auto leftover = classify_leftover(name);
      if (!leftover) continue;
      if (leftover->kind == LeftoverKind::StagedCopy) {
        copies[leftover->key].staged = true;
      } else if (leftover->kind == LeftoverKind::CopyBackup) {
        copies[leftover->key].backup = true;
      } else {
        asides.emplace_back(name, *leftover);
      }
    }
    const bool diverged = std::any_of(listed->begin(), listed->end(), [](const std::string& n) {
      return n.find(kDivergedMarker) != std::string::npos;
    });
    if (copies.empty() && asides.empty() && !diverged) return {};
    // Rows are read only once a folder holds something to settle.
    if (auto loaded = load_rows(); !loaded) return loaded;
    std::sort(asides.begin(), asides.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!copies.empty()) {
      if (auto settled = settle_copies(folder, copies, asides); !settled) return settled;
    }
    for (const auto& [name, leftover] : asides) {
      if (auto settled = settle_aside(folder, name, leftover); !settled) return settled;
    }
    return restore_diverged_copies(folder, *listed);
  }

  TargetRecoveryCounts counts;

 private:
  Result<void> load_rows() {
    if (rows_) return {};
    auto rows = db::all_deployments(connection_);
    if (!rows) return fail(rows.error());
    rows_ = std::move(*rows);
    for (const DeploymentRecord& row : *rows_) {
      const stdfs::path target(row.target_path);
      by_target_.emplace(key_of(target), &row);
      if (const auto parent = path_parent(target)) by_folder_[key_of(*parent)].push_back(&row);
    }
    return {};
  }

  const DeploymentRecord* row_at(const stdfs::path& target) const {
    const auto found = by_target_.find(key_of(target));
    return found == by_target_.end() ? nullptr : found->second;
  }

  std::vector<const DeploymentRecord*> rows_in(const stdfs::path& folder) const {
    const auto found = by_folder_.find(key_of(folder));
    return found == by_folder_.end() ? std::vector<const DeploymentRecord*>() : found->second;
  }

  bool absent(const stdfs::path& path) const {
    const auto st = ops_.lstat(path);
    return !st && is_not_found_errno(st.error());
  }

  // The library folder of the row's skill; none when the skill or its rel path is gone.
  Result<std::optional<stdfs::path>> library_folder_of(const DeploymentRecord& row) {
    auto skill = db::library_skill_by_id(connection_, row.library_skill_id);
    if (!skill) return fail(skill.error());
    if (!*skill) return std::optional<stdfs::path>();
    auto folder = library_store::library_entity_path(library_root_, (*skill)->rel_path);
    if (!folder) return std::optional<stdfs::path>();
    return std::optional<stdfs::path>(std::move(*folder));
  }

  // The content hash of a real folder; none when it cannot be read.
  static std::optional<std::string> hash_of(const stdfs::path& folder) {
    auto manifest = skill::build_skill_manifest(folder);
    if (!manifest) return std::nullopt;
    return std::move(manifest->content_hash);
  }

  // Whether the row records what stands at `home` (of type `type`): the command that put it
  // there had finished.
  Result<bool> recorded(const stdfs::path& home, EntryType type) {
    const DeploymentRecord* row = row_at(home);
    if (row == nullptr) return false;
    if (type == EntryType::Directory) {
      return row->mode == DeploymentMode::Copy && hash_of(home) == row->deployed_hash;
    }
    if (type != EntryType::Link || row->mode != DeploymentMode::Symlink) return false;
    auto folder = library_folder_of(*row);
    if (!folder) return fail(folder.error());
    if (!*folder) return false;
    const auto kind = inspect_link(home, **folder, ops_);
    return kind && *kind == PathKind::LinkToSource;
  }

  // Whether the real folder at `home` holds exactly the content of a library skill: a copy the
  // interrupted command made, which the library still has.
  Result<bool> is_library_copy(const stdfs::path& home) {
    const auto hash = hash_of(home);
    if (!hash) return false;
    auto skills = db::library_skills_all(connection_);
    if (!skills) return fail(skills.error());
    for (const records::LibrarySkillRecord& skill : *skills) {
      if (skill.content_hash == *hash) return true;
    }
    const DeploymentRecord* row = row_at(home);
    if (row == nullptr) return false;
    auto folder = library_folder_of(*row);
    if (!folder) return fail(folder.error());
    return *folder && hash_of(**folder) == *hash;
  }

  bool restore(const stdfs::path& home, const stdfs::path& staged) {
    if (auto moved = fs::restore_staged_entry({home, staged}, ops_); !moved) {
      recovery_log()->warn("could not put {} back to {}: {}", path_text(staged), path_text(home),
                           io_error_text(moved.error()));
      ++counts.kept;
      return false;
    }
    recovery_log()->info("put {} back to {}", path_text(staged), path_text(home));
    ++counts.restored;
    return true;
  }

  void remove(const stdfs::path& entry, size_t& counter) {
    if (auto removed = fs::remove_snapshot(entry, ops_); !removed) {
      recovery_log()->warn("{}", removed.error().text);
      ++counts.kept;
      return;
    }
    ++counter;
  }

  Result<void> settle_copies(const stdfs::path& folder, const std::map<std::string, CopyPair>& copies,
                             const std::vector<std::pair<std::string, Leftover>>& asides) {
    for (const auto& [id, pair] : copies) {
      const stdfs::path staged = folder / fs::staged_copy_name(id);
      const stdfs::path backup = folder / fs::staged_backup_name(id);
      if (!pair.backup) {
        // A copy never placed is garbage; where start-up comes back to the folder anyway, its
        // removal need not hold up the start.
        if (later_ != nullptr) {
          later_->add(staged);
          ++counts.discarded;
        } else {
          remove(staged, counts.discarded);
        }
        continue;
      }
      if (!pair.staged) {
        // The new content was placed; only the backup's removal was cut short. The backup is
        // the last other copy of that content: the folder is made durable before it goes.
        if (later_ != nullptr) {
          later_->add(backup, folder);
          ++counts.finished;
        } else {
          fs::make_durable(folder, ops_);
          remove(backup, counts.finished);
        }
        continue;
      }
      // The target was emptied but never filled: the backup names no target, so it goes back
      // only to the one copy target here that is missing and not awaited by another entry.
      std::vector<stdfs::path> missing;
      for (const DeploymentRecord* row : rows_in(folder)) {
        const stdfs::path home = row->target_path;
        const auto name = path_file_name(home);
        const bool awaited = name && std::any_of(asides.begin(), asides.end(), [&](const auto& a) {
                               return a.second.key == name->native();
                             });
        if (row->mode == DeploymentMode::Copy && !awaited && absent(home)) missing.push_back(home);
      }
      if (missing.size() != 1) {
        recovery_log()->warn("{} fits {} missing copies; left in place", path_text(backup),
                             missing.size());
        counts.kept += 2;
        continue;
      }
      if (restore(missing.front(), backup)) remove(staged, counts.discarded);
    }
    return {};
  }

  Result<void> settle_aside(const stdfs::path& folder, const std::string& name,
                            const Leftover& leftover) {
    const stdfs::path staged = folder / name;
    const stdfs::path home = folder / leftover.key;
    const auto at_home = ops_.lstat(home);
    if (!at_home) {
      if (is_not_found_errno(at_home.error())) restore(home, staged);
      return {};
    }
    // The user's own content, kept on purpose once a link took its place.
    if (leftover.kind == LeftoverKind::LinkReplaced) return {};
    auto done = recorded(home, at_home->type);
    if (!done) return fail(done.error());
    if (*done) {
      fs::make_durable(home, ops_);
      remove(staged, counts.finished);
      return {};
    }
    bool unfinished = at_home->type == EntryType::Link;
    if (at_home->type == EntryType::Directory) {
      auto copy = is_library_copy(home);
      if (!copy) return fail(copy.error());
      unfinished = *copy;
    }
    if (!unfinished) {
      recovery_log()->warn("{} is taken by something else; {} left in place", path_text(home),
                           path_text(staged));
      ++counts.kept;
      return {};
    }
    if (auto removed = ops_.remove_tree(home); !removed) {
      recovery_log()->warn("could not take back {}: {}", path_text(home),
                           io_error_text(removed.error()));
      ++counts.kept;
      return {};
    }
    ++counts.discarded;
    restore(home, staged);
    return {};
  }

  // keep_both renames the copy to its visible backup name before the library content is written
  // at its place; a place still empty gets the copy back.
  Result<void> restore_diverged_copies(const stdfs::path& folder,
                                       const std::vector<std::string>& listed) {
    std::vector<std::string_view> names;
    for (const std::string& name : listed) {
      if (name.find(kDivergedMarker) != std::string::npos) names.push_back(name);
    }
    if (names.empty()) return {};
    for (const DeploymentRecord* row : rows_in(folder)) {
      if (row->mode != DeploymentMode::Copy) continue;
      const stdfs::path home = row->target_path;
      const auto copy_name = path_file_name(home);
      if (!copy_name) continue;
      std::vector<std::string_view> backups;
      for (const std::string_view name : names) {
        if (is_diverged_backup_of(name, copy_name->native(), row->id)) backups.push_back(name);
      }
      if (backups.size() == 1 && absent(home)) restore(home, folder / backups.front());
    }
    return {};
  }

  db::Connection& connection_;
  const stdfs::path& library_root_;
  platform::FileOps& ops_;
  fs::DeferredRemovals* later_ = nullptr;
  std::optional<std::vector<DeploymentRecord>> rows_;
  std::map<std::string, const DeploymentRecord*> by_target_;
  std::map<std::string, std::vector<const DeploymentRecord*>> by_folder_;
  std::vector<stdfs::path> folders_;  // the rows' folders, each once
};

}  // namespace

Result<TargetRecoveryCounts> recover_deployment_targets(db::Connection& connection,
                                                        const stdfs::path& library_root,
                                                        const std::vector<std::string>& agent_skill_dirs,
                                                        fs::DeferredRemovals* later,
                                                        platform::FileOps& ops) {
  auto targets = db::deployment_target_paths(connection);
  if (!targets) return fail(targets.error());
  TargetRecovery recovery(connection, library_root, *targets, ops);
  // A command stages in the folder it resolved, which is where rows point too.
  const std::vector<library_store::StagingPlace> staged_in =
      library_store::read_staging_places(library_root, ops);
  std::vector<stdfs::path> staging_dirs;
  for (const library_store::StagingPlace& place : staged_in) {
    staging_dirs.push_back(ops.canonical(place.folder).value_or(place.folder));
  }
  // The rows' and the agents' folders are visited at every start, so a removal cut short there is
  // met again; a folder only a staging record names is not, once the record is forgotten.
  std::set<std::string> visited_every_start;
  for (const stdfs::path& folder : recovery.folders(agent_skill_dirs, {})) {
    visited_every_start.insert(key_of(folder));
  }
  std::set<std::string> unsettled;  // folders where something was left
  for (const stdfs::path& folder : recovery.folders(agent_skill_dirs, staging_dirs)) {
    const size_t kept = recovery.counts.kept;
    fs::DeferredRemovals* here = visited_every_start.contains(key_of(folder)) ? later : nullptr;
    if (auto visited = recovery.visit(folder, here); !visited) return fail(visited.error());
    if (recovery.counts.kept != kept) unsettled.insert(key_of(folder));
  }
  // A folder where something was left is named again at the next start.
  for (size_t i = 0; i < staged_in.size(); ++i) {
    if (!unsettled.contains(key_of(staging_dirs[i]))) {
      library_store::forget_staging_place(staged_in[i], ops);
    }
  }
  return recovery.counts;
}

}  // namespace velmor::deploy
