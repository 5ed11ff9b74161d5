// fork_entity_to_space.
#include "library/space_fork.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "db/attribution_rows.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "fs/folder_copy.h"
#include "fs/folder_trail.h"
#include "fs/make_dirs.h"
#include "fs/messages.h"
#include "fs/remove_path.h"
#include "library/messages.h"
#include "library/record_from_folder.h"
#include "library/space_relocate.h"
#include "library/space_target.h"
#include "library_store/library_layout.h"
#include "library_store/messages.h"
#include "records/rfc3339.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// The source occupies the place the fork must fill: it moves on to the space of its smallest
// attributed workspace first, and is read again there.
Result<records::LibrarySkillRecord> vacate_place(const SpaceEnv& env, const std::string& id) {
  auto pairs = db::attribution_workspace_pairs(env.connection);
  if (!pairs) return fail(pairs.error());
  const auto found = pairs->find(id);
  // The empty list is ruled out as well, because front() below needs an element.
  if (found == pairs->end() || found->second.empty()) {
    return fail(std::string(msg::kForkNoFallbackSpace));
  }
  if (auto moved = relocate_entity_to_space(env, id, found->second.front()); !moved) {
    return fail(moved.error());
  }
  // The relocation rewrote the row's rel path; the record read earlier would still name the
  // vacated folder.
  auto again = db::library_skill_by_id(env.connection, id);
  if (!again) return fail(again.error());
  if (!*again) return fail(std::string(msg::kForkSourceLost));
  return std::move(**again);
}

// Copies `source` into the staging folder beside the root and renames the copy to `target`
// without replacing anything; on failure the staged copy goes again.
Result<void> copy_into_place(const stdfs::path& source, const stdfs::path& target,
                             const stdfs::path& root, fs::FolderTrail& trail,
                             platform::FileOps& ops) {
  const stdfs::path staging = library_store::library_staging_dir(root);
  if (auto made = fs::make_dirs(staging, ops); !made) {
    return fail(fmt::format(library_store::msg::kCreateStagingDirFailed, path_text(staging),
                            io_error_text(made.error())));
  }
  // A fresh uuid as the folder name keeps this copy apart from anything else in the staging
  // folder.
  const stdfs::path staged = staging / uuid_text();
  if (auto copied = fs::copy_skill_dir(source, staged, ops); !copied) {
    // Copying may have stopped halfway, so whatever was written is removed before the error is
    // passed on.
    fs::remove_path_best_effort(staged, ops);
    return copied;
  }
  const stdfs::path space_dir = path_parent(target).value_or(root);
  // The trail remembers which folders it had to create, so that a later failure can take them away
  // again.
  if (auto made = trail.make_dirs(space_dir); !made) {
    fs::remove_path_best_effort(staged, ops);
    return fail(
        fmt::format(fs::msg::kCreateDirFailed, path_text(space_dir), io_error_text(made.error())));
  }
  // The target was checked before the copying began. Should something have appeared there since,
  // this rename fails instead of overwriting it.
  if (auto placed = ops.rename_noreplace(staged, target); !placed) {
    fs::remove_path_best_effort(staged, ops);
    return fail(io_error_text(placed.error()));
  }
  return {};
}

}  // namespace

// Works in three stages: settle where source and target are, copy the folder into place, then
// insert the row. The row comes last so that it never names a folder that is not there yet.
Result<records::SpaceForkResult> fork_entity_to_space(const SpaceEnv& env,
                                                      std::string_view library_skill_id,
                                                      std::string_view workspace_id) {
  auto row = db::library_skill_by_id(env.connection, library_skill_id);
  if (!row) return fail(row.error());
  if (!*row) return fail(std::string(msg::kForkEntityMissing));
  records::LibrarySkillRecord skill = std::move(**row);
  auto root = canonical_space_root(env.library_root, env.ops);
  if (!root) return fail(root.error());
  auto rel_path = library_store::space_rel_path(workspace_id, skill.slug);
  if (!rel_path) return fail(rel_path.error());
  // For example, a source at .spaces/w1/a forked into w1 while its smallest attributed workspace
  // is w0 first moves to .spaces/w0/a, which frees .spaces/w1/a for the copy. The new rel path
  // depends only on the workspace and the slug, so it stays valid after that move.
  if (*rel_path == skill.rel_path) {
    auto moved_on = vacate_place(env, skill.id);
    if (!moved_on) return fail(moved_on.error());
    skill = std::move(*moved_on);
  }

  auto target = library_store::library_entity_path(*root, *rel_path);
  if (!target) return fail(target.error());
  // Captures by reference, so the text names the source's place after a preliminary relocation.
  const auto copy_failed = [&](std::string_view cause) {
    return fail(fmt::format(msg::kForkCopyFailed, skill.rel_path, cause));
  };
  if (auto free = require_free_target(*target, env.ops); !free) {
    // A taken target keeps its own text; other errors from the check are reported as a failed
    // copy.
    if (free.error().kind == ErrorKind::AlreadyExists) return fail(free.error());
    return copy_failed(free.error().text);
  }
  // Built only now, because vacate_place may have changed skill.rel_path.
  auto source = library_store::library_entity_path(*root, skill.rel_path);
  if (!source) return fail(source.error());
  if (auto present = require_entity_folder(*source, env.ops); !present)
    return fail(present.error());
  // Lives until the function returns, so the space folders it made are undone on each failure from
  // here until keep() is called.
  fs::FolderTrail trail(env.ops);
  if (auto copied = copy_into_place(*source, *target, *root, trail, env.ops); !copied) {
    return copy_failed(copied.error().text);
  }

  const std::string id = uuid_text();
  const FrontMatterIcon icon = front_matter_icon(skill.icon);
  if (auto inserted = db::fork_library_skill_row(env.connection, id, skill.id, *rel_path, icon.icon,
                                                 icon.icon_source, records::now_rfc3339());
      !inserted) {
    // The copy must go before the trail is dropped on return, since the folders the trail made
    // still contain it until then.
    fs::remove_path_best_effort(*target, env.ops);
    return fail(fmt::format(msg::kForkRowFailed, inserted.error().text));
  }
  trail.keep();
  // "from" is the place the copy was taken from, which after a preliminary relocation is not where
  // the skill sat at the call.
  db::audit_library_skill(
      env.connection, db::audit_operations::kForkEntity, id,
      nlohmann::json{{"from", skill.rel_path}, {"sourceId", skill.id}, {"to", *rel_path}});
  return records::SpaceForkResult{id, skill.slug, *rel_path, path_text(*target)};
}

}  // namespace velmor::library
