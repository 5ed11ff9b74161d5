// migrate_entities_to_spaces.
#include "library/space_entity_migration.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "db/attribution_rows.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "library/messages.h"
#include "library/space_relocate.h"
#include "library_store/library_layout.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// Moves flat skills one at a time, then sweeps the library root for links that lead into the space
// folders. The skill list is read once up front, each flat row goes through migrate_one, and a
// single SpaceMigrationReport passed by reference gathers the counts and texts. A failed
// relocation becomes a text in that report, while a failed database read ends the run. The sweep
// comes after the loop, so it sees the root as the relocations left it.
bool is_flat(std::string_view rel_path) {
  return rel_path.find('/') == std::string_view::npos && !rel_path.starts_with('.');
}

// Decides one flat skill and relocates it when the user has it in exactly one workspace.
Result<void> migrate_one(const SpaceEnv& env, const records::LibrarySkillRecord& skill,
                         std::string_view owner_user_id, SpaceMigrationReport& report) {
  auto attributions = db::attributions_of_skill(env.connection, skill.id);
  if (!attributions) return fail(attributions.error());
  // Any one of the owner's rows will do as the reference, since the check below requires every row
  // to name the same workspace.
  const auto mine = std::find_if(attributions->begin(), attributions->end(),
                                 [&](const auto& a) { return a.owner_user_id == owner_user_id; });
  if (mine == attributions->end()) {
    ++report.kept_flat;
    return {};
  }
  // Every owner's attribution counts: a skill another account has in a second workspace would
  // lose its place there if it moved.
  const std::string& workspace = mine->workspace_id;
  // With the owner in w1 and another account in w1 this holds; with the other account in w2 it
  // does not, and the skill stays flat.
  const bool one_workspace =
      std::all_of(attributions->begin(), attributions->end(),
                  [&](const auto& a) { return a.workspace_id == workspace; });
  if (!one_workspace) {
    // The number in the text counts attribution rows, not distinct workspaces: w1, w1, w2 gives 3.
    report.degraded.push_back(
        fmt::format(msg::kMigrationKeptFlat, skill.rel_path, attributions->size()));
    return {};
  }
  // The relocation begins and commits its own transaction, so each skill is settled before the
  // next one is looked at.
  auto moved = relocate_entity_to_space(env, skill.id, workspace);
  if (!moved) {
    report.degraded.push_back(
        fmt::format(msg::kMigrationRelocateFailed, skill.rel_path, moved.error().text));
  } else if (!moved->already_in_place) {
    ++report.moved;
    report.relinked += moved->relinked;
  }
  return {};
}

// Removes the links directly under the root that lead into the space folders. Entries that
// cannot be listed or removed are left alone.
uint64_t remove_link_backs(const stdfs::path& root, platform::FileOps& ops) {
  const auto names = ops.list_dir(root);
  if (!names) return 0;
  uint64_t removed = 0;
  for (const std::string& name : *names) {
    const stdfs::path entry = root / name;
    // lstat describes the entry itself, so real folders are passed over and a link whose target is
    // gone still counts as a link.
    const auto found = ops.lstat(entry);
    if (!found || found->type != platform::EntryType::Link) continue;
    if (!library_store::link_points_into_spaces(root, entry)) continue;
    if (ops.unlink(entry)) ++removed;
  }
  return removed;
}

}  // namespace

Result<SpaceMigrationReport> migrate_entities_to_spaces(const SpaceEnv& env,
                                                        std::string_view owner_user_id) {
  SpaceMigrationReport report;
  const auto root = env.ops.canonical(env.library_root);
  if (!root) return report;
  auto skills = db::library_skills_all(env.connection);
  if (!skills) return fail(skills.error());
  // Relocations and the sweep work from the same resolved root.
  const SpaceEnv canonical{env.connection, *root, env.links, env.ops};
  for (const auto& skill : *skills) {
    if (!is_flat(skill.rel_path)) continue;
    if (auto done = migrate_one(canonical, skill, owner_user_id, report); !done) {
      // Leaving here drops the report and skips both the sweep and the audit row, even when
      // earlier skills have moved.
      return fail(done.error());
    }
  }
  report.link_backs_removed = remove_link_backs(*root, env.ops);
  // A run that only kept skills flat or collected degraded texts writes no audit row, so repeating
  // it adds none.
  if (report.moved != 0 || report.link_backs_removed != 0) {
    db::audit_library_skill(env.connection, db::audit_operations::kSpaceMigration, std::nullopt,
                            nlohmann::json{{"degraded", report.degraded},
                                           {"keptFlat", report.kept_flat},
                                           {"linkBacksRemoved", report.link_backs_removed},
                                           {"moved", report.moved},
                                           {"relinked", report.relinked}});
  }
  return report;
}

std::string space_migration_summary(const SpaceMigrationReport& report) {
  return fmt::format(msg::kMigrationSummary, report.moved, report.relinked, report.kept_flat,
                     report.degraded.size());
}

}  // namespace velmor::library
