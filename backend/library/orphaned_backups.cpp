// Recovery of removal and uninstall backups at start-up.
#include "library/orphaned_backups.h"

#include <algorithm>

#include "base/log.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "fs/remove_path.h"
#include "library_store/library_layout.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;

// Puts a backup back only when nothing at all stands at its former place; a failed move leaves
// the backup where it is for the next start.
void restore_if_free(platform::FileOps& ops, const stdfs::path& backup, const stdfs::path& place) {
  const auto found = ops.lstat(place);
  if (found || (found.error() != ENOENT && found.error() != ENOTDIR)) return;
  [[maybe_unused]] auto moved = ops.rename_noreplace(backup, place);
}

std::vector<std::string> entry_names(platform::FileOps& ops, const stdfs::path& folder) {
  auto names = ops.list_dir(folder);
  return names ? std::move(*names) : std::vector<std::string>();
}

Result<void> restore_library_removals(db::Connection& connection, const stdfs::path& root,
                                      platform::FileOps& ops) {
  const stdfs::path backups = library_store::library_backups_dir(root);
  // Our own folder and what we put there are real folders; a link in either place leads
  // somewhere that is not ours and is never listed or removed through.
  if (const auto st = ops.lstat(backups); st && st->type != platform::EntryType::Directory) {
    logger("velmor_lib")->warn("{} is not a real folder; left as it is", path_text(backups));
    return {};
  }
  for (const std::string& entry : entry_names(ops, backups)) {
    const auto folder = backup_folder_name(lossy_utf8(entry), kLibraryRemovalBackup);
    if (!folder) continue;
    if (const auto st = ops.lstat(backups / entry); st && st->type == platform::EntryType::Link) {
      logger("velmor_lib")
          ->warn("link {} in the backups folder left as it is", path_text(backups / entry));
      continue;
    }
    auto skill = db::library_skill_by_slug(connection, *folder);
    if (!skill) return fail(skill.error());
    const stdfs::path backup = backups / entry;
    if (!*skill) {
      fs::remove_path_best_effort(backup, ops);
      continue;
    }
    // The skill's folder is where its row says, which for a flat skill is the name itself.
    auto place = library_store::library_entity_path(root, (*skill)->rel_path);
    if (place) restore_if_free(ops, backup, *place);
  }
  return {};
}

Result<void> restore_uninstalls(db::Connection& connection,
                                std::vector<records::AgentInstance> instances,
                                platform::FileOps& ops) {
  std::sort(instances.begin(), instances.end(),
            [](const auto& a, const auto& b) { return a.instance_id < b.instance_id; });
  for (const auto& instance : instances) {
    for (const std::string& skill_dir_text : instance.skill_dirs) {
      const stdfs::path skill_dir(skill_dir_text);
      for (const std::string& entry : entry_names(ops, skill_dir)) {
        const auto folder = backup_folder_name(lossy_utf8(entry), kUninstallBackup);
        if (!folder) continue;
        const stdfs::path place = skill_dir / *folder;
        auto deployment = db::load_deployment_by_path(connection, portable_path_string(place));
        if (!deployment) return fail(deployment.error());
        const stdfs::path backup = skill_dir / entry;
        if (*deployment) {
          restore_if_free(ops, backup, place);
        } else {
          fs::remove_path_best_effort(backup, ops);
        }
      }
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> backup_folder_name(std::string_view name, const BackupNameRule& rule) {
  if (!name.starts_with(rule.prefix) || name.size() <= rule.skipped) return std::nullopt;
  const std::string_view id_and_separator =
      name.substr(rule.prefix.size(), rule.skipped - rule.prefix.size());
  const bool single_bytes =
      std::all_of(id_and_separator.begin(), id_and_separator.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!single_bytes) return std::nullopt;
  return std::string(name.substr(rule.skipped));
}

Result<void> clean_orphaned_library_backups(db::Connection& connection,
                                            const std::filesystem::path& library_root,
                                            const InstanceCollector& collect_instances,
                                            platform::FileOps& ops) {
  if (auto removals = restore_library_removals(connection, library_root, ops); !removals) {
    return removals;
  }
  return restore_uninstalls(connection, collect_instances(), ops);
}

}  // namespace velmor
