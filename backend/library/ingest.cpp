// The ingest and its journalled form.
#include "library/ingest.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <utility>

#include "agents/detection.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/white_space.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "db/local_version_rows.h"
#include "db/operation_journal.h"
#include "db/scan_state_rows.h"
#include "db/transaction.h"
#include "fs/make_dirs.h"
#include "library/display_checks.h"
#include "library/ingest_name_taken.h"
#include "library/ingest_placement.h"
#include "library/messages.h"
#include "library/record_from_folder.h"
#include "library/tag_validation.h"
#include "library_store/library_layout.h"
#include "library_store/messages.h"
#include "library_store/pending_work.h"
#include "skill/front_matter.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::IngestResult;
using records::LibrarySkillRecord;

// Takes scanned folders into the library as one new skill, running from checks that change no
// skill folder, through the placing of content, to the database commit. The first accepted place
// is the primary: it supplies the name, the front matter and the content hash that sorts the other
// places into kept and frozen. From the placing on, IngestPlacement owns the undo: a return before
// its commit puts the places back. An agent's folder is also noted as pending work before it
// moves. The journalled form wraps this sequence in an operation row, and the caller's connection
// is shared by all the database steps.
Result<void> check_request(const IngestRequest& request) {
  if (request.paths.empty()) return fail(std::string(msg::kIngestNoPaths));
  if (request.paths.size() > kMaxIngestPaths) {
    return fail(fmt::format(msg::kIngestTooManyPaths, kMaxIngestPaths));
  }
  // "skill" is a valid slug, so only the workspace id can be refused here.
  if (auto rel_path = library_store::space_rel_path(request.workspace_id, "skill"); !rel_path) {
    return fail(rel_path.error());
  }
  return {};
}

// The folder is created first because the canonical form is asked of a path that has to exist. All
// later library paths are built on this canonical root, which also lets them be compared with it.
Result<stdfs::path> prepare_library_root(const stdfs::path& root, platform::FileOps& ops) {
  if (auto made = fs::make_dirs(root, ops); !made) {
    return fail(fmt::format(library_store::msg::kCreateLibraryDirFailed, path_text(root),
                            io_error_text(made.error())));
  }
  auto canonical = ops.canonical(root);
  if (!canonical) {
    return fail(fmt::format(msg::kLibraryDirUnavailable, path_text(root),
                            io_error_text(canonical.error())));
  }
  return std::move(*canonical);
}

// The returned values hold only the name, description and version. Tags are validated here but not
// carried along, so the caller copies them from the request once this has succeeded.
Result<DisplayValues> check_overrides(const records::IngestOverrides& overrides) {
  auto values = check_display_values(overrides.display_name, overrides.display_description,
                                     overrides.display_version);
  if (!values) return fail(values.error());
  if (auto tags = validate_skill_tags(overrides.tags); !tags) return fail(tags.error());
  return values;
}

// The user's icon, with its blob reference, when the icon is not blank; these replace the
// author's icon of the front matter.
void apply_custom_icon(const records::IngestOverrides& overrides, LibrarySkillRecord& record) {
  if (!overrides.icon) return;
  const std::string_view icon = trim_white_space(*overrides.icon);
  if (icon.empty()) return;
  record.icon = std::string(icon);
  // The old reference belongs to the author's icon. Without the reset, a custom icon given without
  // a reference, or with a blank one, would keep pointing at the author's picture.
  record.icon_blob_ref.reset();
  if (overrides.icon_blob_ref) {
    const std::string_view blob_ref = trim_white_space(*overrides.icon_blob_ref);
    if (!blob_ref.empty()) record.icon_blob_ref = std::string(blob_ref);
  }
  record.icon_source = records::IconSource::Custom;
}

// Everything the new row and the answer need that comes from the primary and the overrides.
struct NewSkill {
  LibrarySkillRecord record;
  // The absolute form of the record's rel_path under the canonical root; the two must name the
  // same folder.
  stdfs::path library_folder;
};

// Decides name, row and folder without writing a row or moving anything, so a failure here needs
// no undo. The name is free only at the time of the test, which is why the DB lock has to stay
// held until the row is written.
Result<NewSkill> plan_new_skill(IngestEnv& env, const IngestRequest& request,
                                const stdfs::path& canonical_root, const IngestCopy& primary) {
  const skill::SkillFrontMatter front_matter =
      skill::parse_skill_front_matter(read_skill_md_text(primary.path));
  // The base name comes from the first source that has one: the front matter's slug, then the
  // folder's own name, then "skill". A folder "pdf-tools" without a slug in its front matter gives
  // "pdf-tools" as the base.
  std::string base = "skill";
  if (front_matter.slug) {
    base = *front_matter.slug;
  } else if (auto name = path_file_name(primary.path)) {
    base = path_text(*name);
  }
  // The callback looks at both the rows and the disk, so the chosen name avoids a folder that has
  // no row as well as a row whose folder is gone.
  const std::string slug = safe_dir_name(
      base, ingest_name_taken(request.workspace_id, env.connection, canonical_root, env.ops));
  auto overrides = check_overrides(request.overrides);
  if (!overrides) return fail(overrides.error());
  auto rel_path = library_store::space_rel_path(request.workspace_id, slug);
  if (!rel_path) return fail(rel_path.error());
  auto folder = library_store::library_entity_path(canonical_root, *rel_path);
  if (!folder) return fail(folder.error());

  // rel_path is moved from here, so the folder had to be derived from it above.
  LibrarySkillRecord record =
      new_library_record(primary.manifest, front_matter, std::move(*rel_path), slug);
  apply_custom_icon(request.overrides, record);
  // The checked overrides are assigned unconditionally, so they decide these three fields whatever
  // the new record held before.
  record.display_name = std::move(overrides->name);
  record.display_description = std::move(overrides->description);
  record.display_version = std::move(overrides->version);
  record.tags = request.overrides.tags;
  return NewSkill{std::move(record), std::move(*folder)};
}

// Steps with the content in place: the rows in one transaction, or everything put back.
Result<std::vector<std::string>> record_new_skill(IngestEnv& env, const LibrarySkillRecord& record,
                                                  std::span<const IngestCopy> kept,
                                                  IngestPlacement& placement) {
  // Every return before the commit leaves the rows uncommitted. The skill row goes in first
  // because the deployment rows carry its id.
  auto transaction = db::Transaction::begin(env.connection);
  if (!transaction) return fail(transaction.error());
  if (auto inserted = db::insert_library_skill(env.connection, record); !inserted) {
    return fail(fmt::format(msg::kIngestRowWriteFailed, inserted.error().text));
  }
  // Starts empty for each ingest, so it limits a project root to one deployment row within this
  // call only.
  std::set<std::string> registered_roots;
  std::vector<std::string> registered;
  if (auto done = register_ingested_copies(env.connection, kept, record.id, registered_roots,
                                           placement, registered, env.links, env.ops);
      !done) {
    return fail(fmt::format(msg::kIngestRegisterFailed, done.error().text));
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail(fmt::format(msg::kIngestCommitFailed, committed.error().text));
  }
  return registered;
}

// After the commit, nothing can fail the ingest any more: the local versions recorded under the
// registered places follow them to the library folder, the audit row is written, and the answer
// takes the new row's values.
void finish_ingest(IngestEnv& env, const LibrarySkillRecord& record,
                   const std::vector<std::string>& tags, IngestResult& result) {
  // Needs ingested_paths and library_path already set in the result. A failed path move is dropped
  // on purpose: the skill is committed, and an error now would report a finished ingest as failed.
  for (const std::string& place : result.ingested_paths) {
    (void)db::move_local_version_paths(env.connection, place, result.library_path);
  }
  db::audit_library_skill(env.connection, db::audit_operations::kIngest, record.id,
                          {{"frozenPaths", result.frozen_paths},
                           {"ingestedPaths", result.ingested_paths},
                           {"slug", record.slug}});
  result.library_skill_id = record.id;
  result.slug = record.slug;
  result.icon = record.icon;
  result.icon_blob_ref = record.icon_blob_ref;
  result.icon_source = record.icon_source;
  result.tags = tags;
}

// One skill is deployed at most once per tool, so two same-content places of one tool cannot both
// become its deployments; refused before anything moves.
Result<void> refuse_two_places_of_one_tool(std::span<const IngestCopy> kept) {
  // Each agent place is compared with the places after it, which covers every pair once. For an
  // agent place of tool A, a project place and a second agent place of tool A, i = 0 and j = 2
  // match and the ingest is refused. Project places are skipped on both sides.
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].origin != IngestCopy::Origin::Agent) continue;
    for (size_t j = i + 1; j < kept.size(); ++j) {
      if (kept[j].origin == IngestCopy::Origin::Agent &&
          kept[j].instance_id == kept[i].instance_id) {
        return fail(fmt::format(msg::kIngestSameToolTwice, path_text(kept[i].path),
                                path_text(kept[j].path)));
      }
    }
  }
  return {};
}

// An agent's folder leaves its place for the library before the rows are written; until they
// are committed the move is recorded, so that start-up puts the folder back after a kill. A
// project's folder is only copied and needs no record.
Result<std::optional<library_store::PendingRecord>> record_agent_move(
    IngestEnv& env, const stdfs::path& canonical_root, const LibrarySkillRecord& record,
    const IngestCopy& primary, const stdfs::path& library_folder) {
  // An empty optional is a success with nothing recorded, distinct from a failure; the caller
  // therefore tests the inner value before using it.
  if (primary.origin != IngestCopy::Origin::Agent) {
    return std::optional<library_store::PendingRecord>();
  }
  library_store::PendingWork work;
  work.operation = "ingest_skill_into_library";
  work.kind = library_store::PendingKind::Move;
  work.library_skill_id = record.id;
  // The new row's rel path serves as the mark, since a row with that path is in the database only
  // once the transaction has committed.
  work.mark = library_store::CommitMark::SkillRelPath;
  work.mark_value = record.rel_path;
  work.from = primary.path;
  work.to = library_folder;
  // This has to succeed before the folder moves. If the record cannot be written, the ingest stops
  // with the folder still in its place.
  auto pending = library_store::record_pending_work(canonical_root, work, env.ops);
  if (!pending) {
    return fail(fmt::format(msg::kIngestPlaceFailed, path_text(primary.path),
                            path_text(library_folder), pending.error().text));
  }
  return std::optional<library_store::PendingRecord>(std::move(*pending));
}

// What the result needs from a successful placement. ingested_paths can be shorter than the kept
// list, because a second place under the same project root is not registered.
struct PlacedSkill {
  std::string library_path;
  std::vector<std::string> ingested_paths;
};

// The primary's content in the library and the rows written; on failure every place is restored
// (see IngestPlacement) before this returns.
Result<PlacedSkill> place_and_register(IngestEnv& env, const stdfs::path& canonical_root,
                                       const LibrarySkillRecord& record,
                                       const std::vector<IngestCopy>& kept,
                                       const stdfs::path& library_folder) {
  // kept.front() is the primary, whose content becomes the library folder; the other kept places
  // have the same hash.
  auto placement = IngestPlacement::place(canonical_root, record.rel_path, library_folder,
                                          kept.front(), env.ops);
  if (!placement) return fail(placement.error());
  // When this fails, its transaction has already gone out of scope, and the placement's destructor
  // then restores the folders on return.
  auto registered = record_new_skill(env, record, kept, *placement);
  if (!registered) return fail(registered.error());
  // Must come after the database commit. From here on the destructor undoes nothing, so an earlier
  // call would leave moved folders without rows if the commit failed.
  placement->commit();
  return PlacedSkill{path_text(placement->library_folder()), std::move(*registered)};
}

}  // namespace

// The order of the steps matters: all refusals come before the pending record, the pending record
// before the move, and the rows after the content is in place.
Result<IngestResult> ingest_skill_folders(IngestEnv& env, const IngestRequest& request,
                                          std::span<const records::AgentInstance> instances,
                                          std::span<const std::string> last_scan_paths) {
  if (auto valid = check_request(request); !valid) return fail(valid.error());
  auto canonical_root = prepare_library_root(env.library_root, env.ops);
  if (!canonical_root) return fail(canonical_root.error());
  const PlaceContext context{env.connection,  *canonical_root,       instances,
                             last_scan_paths, request.project_roots, env.ops};
  auto copies = accept_ingest_places(context, request.paths);
  if (!copies) return fail(copies.error());
  // Fills in the manifests, whose content hashes the sorting below compares.
  if (auto described = describe_ingest_copies(*copies, env.ops); !described) {
    return fail(described.error());
  }
  const IngestCopy& primary = copies->front();
  IngestResult result;
  std::vector<IngestCopy> kept;
  for (IngestCopy& copy : *copies) {
    // With hashes A, B, A the first and third places are kept and the second is frozen. The
    // primary matches itself, so kept is not empty and its front is the primary.
    if (copy.manifest.content_hash == primary.manifest.content_hash) {
      // This copies and does not move: primary refers to the first element, and its hash is still
      // needed for the places that follow.
      kept.push_back(copy);
    } else {
      result.frozen_paths.push_back(path_text(copy.path));
    }
  }
  if (auto single = refuse_two_places_of_one_tool(kept); !single) return fail(single.error());
  auto planned = plan_new_skill(env, request, *canonical_root, kept.front());
  if (!planned) return fail(planned.error());
  const LibrarySkillRecord& record = planned->record;

  // Held in this scope until the function returns, so it spans both the folder move and the commit
  // of the rows.
  auto pending =
      record_agent_move(env, *canonical_root, record, kept.front(), planned->library_folder);
  if (!pending) return fail(pending.error());
  auto placed = place_and_register(env, *canonical_root, record, kept, planned->library_folder);
  if (!placed) {
    // A folder that could not be moved back waits in the library: start-up moves it back.
    if (*pending) (*pending)->keep_if_moved_content_waits();
    return fail(placed.error());
  }
  // Both fields must be set before finish_ingest, which reads them for the version paths and the
  // audit row.
  result.library_path = std::move(placed->library_path);
  result.ingested_paths = std::move(placed->ingested_paths);
  finish_ingest(env, record, request.overrides.tags, result);
  return result;
}

// Detection and the scan state come before the journal row, so a failure to read the scan state
// leaves no row behind. Once the row is open, the ingest's success and failure both pass through
// finish_library_operation.
Result<IngestResult> ingest_skill_folders_journaled(IngestEnv& env,
                                                    const agents::DetectionContext& detection,
                                                    const IngestRequest& request) {
  std::vector<records::AgentInstance> instances = agents::collect_agent_instances(detection);
  // ingest_skill_folders expects this order. The sort is stable, so instances with equal ids stay
  // in the order detection gave them.
  std::stable_sort(instances.begin(), instances.end(),
                   [](const records::AgentInstance& a, const records::AgentInstance& b) {
                     return a.instance_id.compare(b.instance_id) < 0;
                   });
  auto scan_state = db::read_skill_scan_state(env.connection);
  if (!scan_state) return fail(scan_state.error());
  db::LibraryOperation operation{.operation_type =
                                     std::string(db::operation_types::kLibraryIngest)};
  // A request without paths still gets a journal row, with no source path set here; the ingest
  // then refuses it and the row is finished as failed.
  if (!request.paths.empty()) operation.source_path = request.paths.front();
  auto journal = db::begin_library_operation(env.connection, operation);
  if (!journal) return fail(journal.error());
  // The ingest is an argument, so it runs to its end before finish_library_operation is entered,
  // while the journal row is still open.
  auto result = db::finish_library_operation(
      env.connection, *journal,
      ingest_skill_folders(env, request, instances, scan_state->last_scan_paths),
      db::operation_phases::kCompleted);
  if (!result) return result;
  // The skill id exists only after a successful ingest, so it cannot be part of the row when the
  // row is opened.
  if (auto owned =
          db::set_library_operation_skill(env.connection, *journal, result->library_skill_id);
      !owned) {
    return fail(fmt::format(msg::kIngestOwnerWriteFailed, owned.error().text));
  }
  return result;
}

}  // namespace velmor::library
