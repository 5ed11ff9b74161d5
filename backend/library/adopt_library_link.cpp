// adopt_library_link and the rows it writes.
#include "library/adopt_library_link.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "db/audit_trail.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "library/messages.h"
#include "library/record_from_folder.h"
#include "library/safe_names.h"
#include "library_store/library_layout.h"
#include "library_store/messages.h"
#include "records/rfc3339.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// The link's resolved target, checked to lie strictly inside the resolved library root, with the
// root it was checked against.
struct LibraryTarget {
  // Kept in resolved form, so that comparing it with the root is a plain comparison of components.
  stdfs::path target;
  stdfs::path root;
};

// The prefix test accepts the root itself, so the equality test has to follow it. With root /lib,
// a target /other fails the first test, /lib passes it and fails the second, and /lib/a passes
// both. The root is only resolved here, not created: a link that leads into the library implies
// that it exists.
Result<LibraryTarget> check_inside_library(const stdfs::path& library_root, stdfs::path target,
                                           platform::FileOps& ops) {
  auto root = ops.canonical(library_root);
  if (!root) return fail(fmt::format(msg::kLibraryRootUnavailable, io_error_text(root.error())));
  if (!path_starts_with(target, *root)) {
    return fail(fmt::format(msg::kTargetOutsideLibrary, path_text(target)));
  }
  if (path_equal_components(target, *root)) return fail(std::string(msg::kTargetIsLibraryRoot));
  if (!ops.stat(target)) return fail(fmt::format(msg::kLibraryTargetNotDir, path_text(target)));
  return LibraryTarget{std::move(target), std::move(*root)};
}

// The target's path below the root, "/"-separated, checked as a rel path the library can hold:
// "无法计算实体相对库根路径", "库内链接目标目录名无效" for a last component that is not UTF-8, and
// "非法 rel_path: {}" for a segment the library refuses or one that is not UTF-8 (its lossy text
// would name another folder).
Result<std::string> relative_path_of(const LibraryTarget& at) {
  // This works on the text alone, which is enough because both paths are resolved:
  // /lib/group/notes against /lib gives "group/notes". The result is empty when no relative path
  // can be formed and "." when the paths are equal.
  const stdfs::path relative = at.target.lexically_relative(at.root);
  if (relative.empty() || relative == ".") return fail(std::string(msg::kRelPathNotComputable));
  // The raw bytes are kept beside the text form so that the two can be compared; a difference
  // shows that the conversion replaced something.
  const std::string raw = relative.native();
  const std::string text = path_text(relative);
  const auto name = path_file_name(std::string_view(raw));
  if (!name || lossy_utf8(*name) != *name) {
    return fail(std::string(msg::kLibraryTargetNameInvalid));
  }
  if (auto checked = library_store::library_entity_path(at.root, text); !checked)
    return fail(checked.error());
  // Catches bad bytes in an earlier segment, which the check of the last component does not see.
  // For a folder "notes" inside one whose name holds a stray 0xFF byte, the last component passes
  // but the whole text differs from the raw path.
  if (text != raw) return fail(fmt::format(library_store::msg::kBadRelPath, text));
  return text;
}

// A slug for a new record: the folder name made safe, avoiding other skills' slugs and other
// folders directly in the root (the target itself does not count).
std::string choose_slug(db::Connection& connection, const LibraryTarget& at,
                        std::string_view folder_name, platform::FileOps& ops) {
  // The candidate may be the target's own folder. For the target root/notes, the name "notes" is
  // free unless another skill has that slug, so the slug can match the folder. For
  // root/group/notes, a separate folder root/notes makes "notes" taken.
  const NameTakenFn taken = [&](std::string_view candidate) {
    const auto by_slug = db::library_skill_by_slug(connection, candidate);
    if (by_slug && *by_slug) return true;
    const stdfs::path there = at.root / candidate;
    if (!ops.stat(there)) return false;
    const auto resolved = ops.canonical(there);
    // Resolving first lets a link in the root that leads to the target count as the target. If the
    // path exists but cannot be resolved, the name is treated as taken.
    return !resolved || !path_equal_components(*resolved, at.target);
  };
  return safe_dir_name(folder_name, taken);
}

// The mode is fixed because the link was found in place and nothing is deployed here, so there is
// no fallback to report either.
records::DeploymentRecord deployment_row(const stdfs::path& link_path,
                                         const std::string& library_skill_id,
                                         const std::optional<OwningInstance>& owner,
                                         const std::string& deployed_hash) {
  // Read once, so that the three timestamps of a new row are equal.
  const std::string now = records::now_rfc3339();
  records::DeploymentRecord row;
  row.id = uuid_text();
  row.library_skill_id = library_skill_id;
  row.target_path = path_text(link_path);
  row.scope = records::DeploymentScope::AgentGlobal;
  if (owner) {
    row.agent_instance_id = owner->instance_id;
    row.tool_type = owner->tool_type;
  }
  row.mode = records::DeploymentMode::Symlink;
  row.deployed_hash = deployed_hash;
  row.health_status = records::DeploymentHealth::Ok;
  row.last_checked_at = now;
  row.created_at = now;
  row.updated_at = now;
  return row;
}

// Inserts the new skill if there is one, clears other skills' rows at the target and inserts the
// deployment, each step running only if those before it succeeded. The early returns leave without
// a commit, so no partial set of rows remains.
Result<void> write_rows(db::Connection& connection, const records::DeploymentRecord& row,
                        const std::optional<records::LibrarySkillRecord>& new_record) {
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return fail(transaction.error());
  // Starts out as success, so that an absent new record does not block the steps below.
  Result<void> written;
  if (new_record) written = db::insert_library_skill(connection, *new_record);
  if (written) {
    // A path can lead to one skill at a time, so a row that ties this target to another skill is
    // out of date. Deleting it inside the transaction means that a failed insert brings it back.
    auto deleted = db::delete_other_deployments_at_target(
        connection, portable_path_string(row.target_path), row.library_skill_id);
    if (!deleted) written = fail(deleted.error());
  }
  if (written) written = db::insert_deployment(connection, row);
  if (!written) return fail(fmt::format(msg::kLibraryLinkWriteFailed, written.error().text));
  if (auto committed = transaction->commit(); !committed) {
    return fail(fmt::format(msg::kLibraryLinkCommitFailed, committed.error().text));
  }
  return {};
}

}  // namespace

// Compares optional ids directly. A row without an instance matches a link without an owner, while
// a row for instance "a" matches neither an absent id nor "b". Rows of other scopes are passed
// over even when the id is equal.
bool has_instance_deployment(std::span<const records::DeploymentRecord> rows,
                             const std::optional<std::string>& instance_id) {
  return std::any_of(rows.begin(), rows.end(), [&](const records::DeploymentRecord& row) {
    return row.scope == records::DeploymentScope::AgentGlobal &&
           row.agent_instance_id == instance_id;
  });
}

// The common end of both branches of adopt_library_link. The caller passes id, slug and hash
// explicitly, so the code here need not know whether they come from a stored skill or from
// `new_record`.
Result<LinkAdoptionOutcome> commit_library_link_adoption(
    db::Connection& connection, const stdfs::path& link_path,
    std::span<const records::AgentInstance> instances, const std::string& library_skill_id,
    const std::string& slug, const std::string& deployed_hash,
    const std::optional<records::LibrarySkillRecord>& new_record, platform::FileOps& ops) {
  const auto owner = find_owning_agent_instance(link_path, instances, ops);
  const records::DeploymentRecord row =
      deployment_row(link_path, library_skill_id, owner, deployed_hash);
  // A new record has a fresh id with no deployments yet, so the query would find nothing.
  if (!new_record) {
    auto rows = db::deployments_of_skill(connection, library_skill_id);
    if (!rows) return fail(rows.error());
    // The test goes by instance and not by path. If the skill is already recorded for an agent at
    // one link and a second link in the same agent's folder leads to it, the second gets no row
    // and the call reports it as already registered.
    if (has_instance_deployment(*rows, row.agent_instance_id)) {
      return LinkAdoptionOutcome{library_skill_id, slug, records::DeploymentMode::Symlink, true};
    }
  }
  if (auto written = write_rows(connection, row, new_record); !written) {
    return fail(written.error());
  }
  // Reached only after the commit, so the audit trail has no event for a failed or skipped
  // registration.
  nlohmann::json metadata = nlohmann::json::object();
  metadata["linkPath"] = path_text(link_path);
  metadata["newRecord"] = new_record.has_value();
  metadata["slug"] = slug;
  db::audit_library_skill(connection, db::audit_operations::kAdoptLibraryLink, library_skill_id,
                          metadata);
  return LinkAdoptionOutcome{library_skill_id, slug, records::DeploymentMode::Symlink, false};
}

// Goes from the link to its target, from there to a rel path, and looks the skill up by that path.
// A known skill is recorded as it is; an unknown folder first gets a slug and a record. The folder
// is used where it lies, so no failure here leaves files to undo.
Result<LinkAdoptionOutcome> adopt_library_link(db::Connection& connection,
                                               const stdfs::path& library_root,
                                               const stdfs::path& link_path,
                                               std::span<const records::AgentInstance> instances,
                                               platform::FileOps& ops) {
  auto target = resolve_adopted_link(link_path, AdoptedLinkKind::Library, ops);
  if (!target) return fail(target.error());
  auto recorded = db::load_deployment_by_path(connection, portable_path_string(link_path));
  if (!recorded) return fail(recorded.error());
  if (*recorded) return outcome_of_recorded_link(connection, **recorded);
  auto at = check_inside_library(library_root, std::move(*target), ops);
  if (!at) return fail(at.error());
  auto rel_path = relative_path_of(*at);
  if (!rel_path) return fail(rel_path.error());

  // The rel path decides which skill this is, not the content hash: two library folders with equal
  // content remain two skills.
  auto existing = db::library_skill_by_rel_path(connection, *rel_path);
  if (!existing) return fail(existing.error());
  if (*existing) {
    const records::LibrarySkillRecord& skill = **existing;
    // The stored hash is passed on, so this branch does not read the skill's files, and edits made
    // since the record was written do not show in the new row.
    return commit_library_link_adoption(connection, link_path, instances, skill.id, skill.slug,
                                        skill.content_hash, std::nullopt, ops);
  }
  // relative_path_of has refused a path without a last component, so there is a value to
  // dereference. The name is copied into its own string because the view points into rel_path,
  // which is moved from two lines below.
  const std::string folder_name(*path_file_name(std::string_view(*rel_path)));
  std::string slug = choose_slug(connection, *at, folder_name, ops);
  auto built = build_library_skill_record(at->target, std::move(*rel_path), std::move(slug));
  if (!built) return fail(built.error());
  const std::string id = built->record.id;
  const std::string chosen = built->record.slug;
  // The hash comes from the manifest built together with the record, so the skill and its
  // deployment describe the same reading of the files.
  return commit_library_link_adoption(connection, link_path, instances, id, chosen,
                                      built->manifest.content_hash, built->record, ops);
}

}  // namespace velmor::library
