// IngestPlacement and register_ingested_copies.
#include "library/ingest_placement.h"

#include <fmt/format.h>

#include <cerrno>
#include <utility>

#include "base/log.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "db/deployment_rows.h"
#include "deploy/deployed_path_removal.h"
#include "deploy/link_inspect.h"
#include "fs/folder_move.h"
#include "fs/remove_path.h"
#include "fs/target_guard.h"
#include "library/messages.h"
#include "library_store/library_place.h"
#include "records/rfc3339.h"
#include "skill/manifest_files.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentRecord;

// Puts the primary's content into the library, turns the kept places into deployments and can undo
// both. IngestPlacement::place copies a project's folder or moves an agent's folder and returns
// the object that owns the undo. register_ingested_copies then writes a row for each registered
// place and, for agent places, adds a pending link swap to that same object. The caller ends with
// commit, which makes the swaps final; otherwise the destructor rolls back, links first and then
// the folder. Database rows are not undone here: that is left to the caller's transaction.
constexpr std::string_view kLogTarget = "velmor_lib::commands::library::ingest";

// Fills the fields that both kinds of deployment share; the caller still has to set scope, mode
// and the owner. The clock is read once, so the three times are equal in a new row.
DeploymentRecord new_row(const IngestCopy& copy, std::string_view library_skill_id) {
  DeploymentRecord row;
  row.id = uuid_text();
  row.library_skill_id = std::string(library_skill_id);
  row.target_path = path_text(copy.path);
  row.deployed_hash = copy.manifest.content_hash;
  row.health_status = records::DeploymentHealth::Ok;
  row.last_checked_at = records::now_rfc3339();
  row.created_at = row.last_checked_at;
  row.updated_at = row.last_checked_at;
  return row;
}

// Splits the place into parent and name, because the link is made under that name in that parent.
// Both are checked before anything on disk is touched.
Result<DeploymentRecord> link_agent_copy(const IngestCopy& copy, std::string_view library_skill_id,
                                         IngestPlacement& placement, platform::LinkOps& links,
                                         platform::FileOps& ops) {
  const auto parent = path_parent(copy.path);
  if (!parent || parent->empty()) return fail(std::string(msg::kIngestSkillDirWithoutParent));
  const auto name = path_file_name(copy.path);
  if (!name || !is_valid_utf8(name->native()))
    return fail(std::string(msg::kSkillDirNameInvalid));
  auto pending = deploy::begin_link_deployment(placement.library_folder(), *parent, name->native(),
                                               true, deploy::ReplacePolicy::Adoption, links, ops);
  if (!pending) return fail(pending.error());
  // Handed to the placement before the next check, so that a failure from here on, including a
  // failed row insert in the caller, finds the swap in the list and rolls it back.
  placement.links().push_back(std::move(*pending));
  // Refers into the vector, so it holds only until the next push_back; nothing is added before
  // this function returns.
  const deploy::LinkDeploymentOutcome& made = placement.links().back().outcome;
  if (auto apart = fs::guard_source_target(placement.library_folder(), made.target_path, ops);
      !apart) {
    return fail(apart.error());
  }
  DeploymentRecord row = new_row(copy, library_skill_id);
  row.scope = records::DeploymentScope::AgentGlobal;
  row.agent_instance_id = copy.instance_id;
  row.tool_type = copy.tool_type;
  row.mode = made.mode;
  row.fallback_reason = made.fallback_reason;
  return row;
}

// Moves the library folder back to the primary's place, clearing what is left there first.
void put_back_moved_place(const stdfs::path& library_folder, const stdfs::path& place,
                          platform::FileOps& ops) {
  fs::remove_path_best_effort(place, ops);
  // A failure is only logged, because the caller is already returning the error that led here.
  if (auto moved = fs::move_dir_by_copy(library_folder, place, ops); !moved) {
    logger(kLogTarget)
        ->warn("could not move {} back to {}: {}", path_text(library_folder), path_text(place),
               moved.error().text);
  }
}

// The folders between the root and the library folder that do not exist yet, deepest first:
// placing creates them, and a failed or undone ingest removes them again.
std::vector<stdfs::path> missing_folders(const stdfs::path& canonical_root,
                                         const stdfs::path& library_folder,
                                         platform::FileOps& ops) {
  std::vector<stdfs::path> missing;
  // With only the root present and a library folder of root/.spaces/w1/pdf, the result is
  // root/.spaces/w1 and then root/.spaces. The walk stops at the first folder that exists, and
  // also at one whose state cannot be read, so neither is later taken for one this ingest made.
  for (stdfs::path folder = library_folder.parent_path();
       folder != canonical_root && path_starts_with(folder, canonical_root);
       folder = folder.parent_path()) {
    const auto found = ops.lstat(folder);
    if (found || found.error() != ENOENT) break;
    missing.push_back(folder);
  }
  return missing;
}

// Only empty folders go: anything another ingest put there meanwhile stays.
void remove_made_folders(std::span<const stdfs::path> made, platform::FileOps& ops) {
  // Relies on the deepest-first order. If a folder cannot be removed it still stands in its
  // parent, so trying the parents would be pointless.
  for (const stdfs::path& folder : made) {
    if (!ops.remove_dir(folder)) return;
  }
}

}  // namespace

Result<IngestPlacement> IngestPlacement::place(const stdfs::path& canonical_root,
                                               std::string_view rel_path,
                                               stdfs::path library_folder,
                                               const IngestCopy& primary, platform::FileOps& ops) {
  // Must be read before the content is placed, since afterwards the created folders can no longer
  // be told from older ones.
  std::vector<stdfs::path> made = missing_folders(canonical_root, library_folder, ops);
  // Uses library_folder by reference, so that path may be moved from only in the successful
  // returns.
  const auto failed = [&](std::string_view cause) {
    remove_made_folders(made, ops);
    return fail(fmt::format(msg::kIngestPlaceFailed, path_text(primary.path),
                            path_text(library_folder), cause));
  };
  // A project's folder stays where it is: its manifest files are located and placed in the library
  // as a copy.
  if (primary.origin == IngestCopy::Origin::Project) {
    auto contents = skill::locate_manifest_files(primary.path, primary.manifest.files);
    if (!contents) return failed(contents.error().text);
    auto placed = library_store::place_into_library(canonical_root, rel_path, primary.manifest,
                                                    *contents, ops);
    if (!placed) return failed(placed.error().text);
    return IngestPlacement(std::move(library_folder), std::move(made), primary, ops);
  }
  const auto existing = ops.lstat(library_folder);
  // Remembered from before the move. If a folder already stood there and the move was refused,
  // finding it afterwards proves nothing; without this flag the primary would be cleared and a
  // foreign folder moved into its place.
  const bool was_free = !existing && existing.error() == ENOENT;
  if (auto moved = fs::move_dir_by_copy(primary.path, library_folder, ops); !moved) {
    // Across file systems the move copies first and removes the place last. When that removal
    // is what failed, the whole content stands in the library while the place may be partly
    // gone: the rest goes and the copy returns, so the place is whole again.
    if (was_free && ops.lstat(library_folder))
      put_back_moved_place(library_folder, primary.path, ops);
    return failed(moved.error().text);
  }
  return IngestPlacement(std::move(library_folder), std::move(made), primary, ops);
}

// The source is marked done, so its destructor does not undo the placement that the new object now
// owns.
IngestPlacement::IngestPlacement(IngestPlacement&& other) noexcept
    : library_folder_(std::move(other.library_folder_)),
      made_folders_(std::move(other.made_folders_)),
      primary_(other.primary_),
      ops_(other.ops_),
      links_(std::move(other.links_)),
      done_(std::exchange(other.done_, true)) {}

// Covers every early return of the caller, so a failing step needs no undo call of its own.
IngestPlacement::~IngestPlacement() {
  if (!done_) roll_back();
}

void IngestPlacement::commit() {
  // Set before the swaps are made final, so the destructor will not start a rollback once commit
  // has begun.
  done_ = true;
  for (deploy::PendingLinkDeployment& link : links_) link.swap.commit();
}

void IngestPlacement::roll_back() {
  // Set first, so the destructor does not run the undo a second time.
  done_ = true;
  // The last swap made is undone first. The links go before the folder because they lead to the
  // library folder, and the primary's own place may hold one of them.
  for (auto link = links_.rbegin(); link != links_.rend(); ++link) link->swap.roll_back();
  if (primary_->origin == IngestCopy::Origin::Project) {
    // The project's folder was never moved, so only the library copy has to go.
    fs::remove_path_best_effort(library_folder_, *ops_);
    remove_made_folders(made_folders_, *ops_);
    return;
  }
  const stdfs::path& place = primary_->path;
  const auto kind = deploy::inspect_link(place, library_folder_, *ops_);
  // A failed inspection counts as absent: nothing is removed, and the move below meets whatever is
  // there.
  const deploy::PathKind found = kind ? *kind : deploy::PathKind::Absent;
  // Only a link is cleared from the place; a real folder found there is left untouched.
  if (found == deploy::PathKind::LinkToSource || found == deploy::PathKind::ForeignLink) {
    (void)deploy::remove_deployed_path(place, found, *ops_);
  }
  if (auto moved = fs::move_dir_by_copy(library_folder_, place, *ops_); !moved) {
    logger(kLogTarget)
        ->warn("could not move {} back to {}: {}", path_text(library_folder_), path_text(place),
               moved.error().text);
    // The library folder may still hold the only copy of the content, so it and its parent folders
    // stay.
    return;
  }
  remove_made_folders(made_folders_, *ops_);
}

// Stops at the first failure and undoes nothing itself: links already made are in the placement,
// and rows already inserted depend on the caller's transaction.
Result<void> register_ingested_copies(db::Connection& connection, std::span<const IngestCopy> kept,
                                      std::string_view library_skill_id,
                                      std::set<std::string>& registered_roots,
                                      IngestPlacement& placement,
                                      std::vector<std::string>& registered,
                                      platform::LinkOps& links, platform::FileOps& ops) {
  for (const IngestCopy& copy : kept) {
    DeploymentRecord row;
    if (copy.origin == IngestCopy::Origin::Project) {
      // insert reports false for a root already seen. Of two kept places under one project root,
      // only the first gets a row and an entry in registered; the second stays on disk without
      // either.
      if (!registered_roots.insert(copy.project_root).second) continue;
      row = new_row(copy, library_skill_id);
      row.scope = records::DeploymentScope::Project;
      row.project_id = copy.project_root;
      row.project_root = copy.project_root;
      row.mode = records::DeploymentMode::Copy;
    } else {
      auto linked = link_agent_copy(copy, library_skill_id, placement, links, ops);
      if (!linked) return fail(linked.error());
      row = std::move(*linked);
    }
    if (auto inserted = db::insert_deployment(connection, row); !inserted) {
      return fail(inserted.error());
    }
    // Added only after the insert succeeded, so the list names exactly the places that have a row,
    // in the order of kept.
    registered.push_back(path_text(copy.path));
  }
  return {};
}

}  // namespace velmor::library
