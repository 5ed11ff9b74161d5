// adopt_foreign_link and its roll-back.
#include "library/adopt_foreign_link.h"

#include <fmt/format.h>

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
#include "deploy/deployed_path_removal.h"
#include "deploy/link_deploy.h"
#include "deploy/link_inspect.h"
#include "fs/folder_copy.h"
#include "fs/make_dirs.h"
#include "fs/remove_path.h"
#include "library/messages.h"
#include "library/record_from_folder.h"
#include "library/safe_names.h"
#include "library_store/library_layout.h"
#include "library_store/library_place.h"
#include "library_store/messages.h"
#include "records/rfc3339.h"
#include "skill/front_matter.h"
#include "skill/manifest.h"
#include "skill/manifest_files.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentMode;

// Where the adopted link will lead, and the record to insert when the content was copied in.
struct Destination {
  // The library folder that the link will be pointed at, whether it was just placed or was there
  // before.
  stdfs::path folder;
  std::string skill_id;
  std::string slug;
  // Empty when an existing skill is reused. The later steps go by this field: write_rows inserts a
  // skill only when it is set, remove_new_folder deletes only when it is set, and the audit event
  // reports "reused" when it is not.
  std::optional<records::LibrarySkillRecord> new_record;
};

// The folder name asked for: the front matter's slug, else the link's own name, else "skill".
std::string proposed_name(const skill::SkillFrontMatter& front, const stdfs::path& link_path) {
  if (front.slug) return *front.slug;
  if (const auto name = path_file_name(link_path)) return path_text(*name);
  return "skill";
}

// Makes the outside content a new library skill: picks a free name, finds the manifest's files
// under the target, places them in root/name and builds the record. No row is written here, so a
// later failure has only the placed folder to undo, which is the work of remove_new_folder.
Result<Destination> copy_in(db::Connection& connection, const stdfs::path& root,
                            const stdfs::path& target, const records::SkillManifest& manifest,
                            const skill::SkillFrontMatter& front, const stdfs::path& link_path,
                            platform::FileOps& ops) {
  // A name is taken by a skill's slug or by anything at root/name; a dangling link there counts
  // too, since placing the folder could never replace it.
  const NameTakenFn taken = [&](std::string_view candidate) {
    const auto by_slug = db::library_skill_by_slug(connection, candidate);
    if (by_slug && *by_slug) return true;
    return ops.lstat(root / candidate).has_value();
  };
  // The chosen name serves as folder name and slug alike, so it has to be free in both places that
  // `taken` looks at. With front matter slug "pdf" and a dangling link at root/pdf, "pdf" counts
  // as taken even if no skill has that slug.
  const std::string name = safe_dir_name(proposed_name(front, link_path), taken);
  auto files = skill::locate_manifest_files(target, manifest.files);
  if (!files) return fail(files.error());
  auto placed = library_store::place_into_library(root, name, manifest, *files, ops);
  if (!placed) return fail(placed.error());
  records::LibrarySkillRecord record = new_library_record(manifest, front, name, name);
  // Members of a braced list are initialised from left to right, so id and slug are copied out of
  // the record before the last member moves it. The order of the fields in Destination matters for
  // this.
  return Destination{std::move(*placed), record.id, record.slug, std::move(record)};
}

// Prefers a library skill with the same content hash over a second copy. The front matter is
// needed only for the copy, where it supplies the proposed name and details of the new record.
Result<Destination> choose_destination(db::Connection& connection, const stdfs::path& root,
                                       const stdfs::path& target,
                                       const records::SkillManifest& manifest,
                                       const stdfs::path& link_path, platform::FileOps& ops) {
  const skill::SkillFrontMatter front =
      skill::parse_skill_front_matter(read_skill_md_text(target));
  auto skills = db::library_skills_all(connection);
  if (!skills) return fail(skills.error());
  if (auto same = find_existing_skill_by_hash(*skills, manifest.content_hash, root, ops)) {
    auto folder = library_store::library_entity_path(root, same->rel_path);
    if (!folder) return fail(folder.error());
    // A reused skill keeps its own id and slug; the outside folder's front matter and the link's
    // name have no influence on them.
    return Destination{std::move(*folder), same->id, same->slug, std::nullopt};
  }
  return copy_in(connection, root, target, manifest, front, link_path, ops);
}

// Describes the link as it stands after relinking. The mode and fallback reason come from the link
// deployment's outcome rather than being assumed, since what was made there may be a copy. Without
// an owner the instance id and tool type stay unset.
records::DeploymentRecord deployment_row(const stdfs::path& link_path, const Destination& to,
                                         const std::optional<OwningInstance>& owner,
                                         const deploy::LinkDeploymentOutcome& linked,
                                         const std::string& content_hash) {
  records::DeploymentRecord row;
  row.id = uuid_text();
  row.library_skill_id = to.skill_id;
  row.target_path = portable_path_string(link_path);
  row.scope = records::DeploymentScope::AgentGlobal;
  if (owner) {
    row.agent_instance_id = owner->instance_id;
    row.tool_type = owner->tool_type;
  }
  row.mode = linked.mode;
  row.deployed_hash = content_hash;
  row.health_status = records::DeploymentHealth::Ok;
  row.fallback_reason = linked.fallback_reason;
  row.last_checked_at = records::now_rfc3339();
  row.created_at = records::now_rfc3339();
  row.updated_at = records::now_rfc3339();
  return row;
}

// Tells the caller what went wrong and how far the write had come, because the database roll-back
// does not touch the link or the folder on disk.
struct RowsFailure {
  Error error;
  bool written = false;  // the transaction was open: undo the link and the folder
};

// Writes the rows in one transaction. A failure to open it is returned as it is; the texts of a
// failed write or commit are already wrapped, and the transaction is rolled back.
std::optional<RowsFailure> write_rows(db::Connection& connection, const Destination& to,
                                      const records::DeploymentRecord& row) {
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return RowsFailure{transaction.error(), false};
  // A default Result<void> counts as success. With a reused skill the first insert is skipped and
  // the deployment insert still runs; with a failed skill insert it does not.
  Result<void> written;
  if (to.new_record) written = db::insert_library_skill(connection, *to.new_record);
  // The skill goes in before its deployment, because the deployment row refers to it by id.
  if (written) written = db::insert_deployment(connection, row);
  if (!written) {
    return RowsFailure{Error{fmt::format(msg::kAdoptWriteFailed, written.error().text)}, true};
  }
  if (auto committed = transaction->commit(); !committed) {
    return RowsFailure{Error{fmt::format(msg::kAdoptCommitFailed, committed.error().text)}, true};
  }
  return std::nullopt;
}

// A folder this call placed goes again, except while the link still leads to it: then the
// library keeps it (it is registered on the next pass) rather than leaving a dangling link.
void remove_new_folder(const Destination& to, const stdfs::path& link_path,
                       platform::FileOps& ops) {
  // A reused folder belonged to the library before this call and must survive its failure.
  if (!to.new_record) return;
  const auto now = deploy::inspect_link(link_path, to.folder, ops);
  if (now && *now == deploy::PathKind::LinkToSource) return;
  fs::remove_path_best_effort(to.folder, ops);
}

// Runs after the commit, so a rolled-back adoption leaves no event. The metadata keeps the outside
// target, which the deployment row does not hold. A mode other than Copy is written as "Symlink".
void record_adoption(db::Connection& connection, const Destination& to,
                     const stdfs::path& link_path, const stdfs::path& target,
                     DeploymentMode mode) {
  nlohmann::json metadata = nlohmann::json::object();
  metadata["slug"] = to.slug;
  metadata["linkPath"] = path_text(link_path);
  metadata["externalTarget"] = path_text(target);
  metadata["mode"] = mode == DeploymentMode::Copy ? "Copy" : "Symlink";
  metadata["reused"] = !to.new_record.has_value();
  db::audit_library_skill(connection, db::audit_operations::kAdoptForeignLink, to.skill_id,
                          metadata);
}

// Creates the library folder if needed and then resolves it, in that order, as a first adoption
// may come before the folder exists. The resolved form is what the link's target can be compared
// with: a root reached through a link would otherwise not match as a prefix.
Result<stdfs::path> usable_root(const stdfs::path& library_root, platform::FileOps& ops) {
  if (auto made = fs::make_dirs(library_root, ops); !made) {
    return fail(fmt::format(library_store::msg::kCreateLibraryDirFailed, path_text(library_root),
                            io_error_text(made.error())));
  }
  auto root = ops.canonical(library_root);
  if (!root) return fail(fmt::format(msg::kLibraryRootUnavailable, io_error_text(root.error())));
  return std::move(*root);
}

}  // namespace

// Looks for the folder as well as the hash, since a record can outlive its files. If two records
// share the hash and the first one's folder is gone, the second is returned; if both are gone the
// result is empty and the caller copies the content in.
std::optional<records::LibrarySkillRecord> find_existing_skill_by_hash(
    std::span<const records::LibrarySkillRecord> skills, std::string_view content_hash,
    const stdfs::path& canonical_root, platform::FileOps& ops) {
  for (const records::LibrarySkillRecord& skill : skills) {
    if (skill.content_hash != content_hash) continue;
    const auto folder = library_store::library_entity_path(canonical_root, skill.rel_path);
    if (folder && ops.stat(*folder)) return skill;
  }
  return std::nullopt;
}

// Works in two stages: clear the path, then try a symlink, a junction and a full copy, stopping at
// the first that succeeds. The caller gets no report, as it is already returning the failure that
// led here.
void restore_foreign_link(const stdfs::path& link_path, const std::optional<stdfs::path>& old_target,
                          const stdfs::path& canonical_target, platform::FileOps& ops,
                          platform::LinkOps& links) {
  // No expected source is passed, because the kind of thing at the path is all that the removal
  // needs.
  const auto now = deploy::inspect_link(link_path, std::nullopt, ops);
  if (now && *now != deploy::PathKind::Absent) {
    if (!deploy::remove_deployed_path(link_path, *now, ops)) return;
  }
  // Also covers a failed inspection, where nothing was removed. lstat does not follow links, so
  // even a dangling link here stops the restore.
  if (ops.lstat(link_path)) return;
  // The stored link text is preferred because it may be relative, and the link should read as it
  // did before. The copy at the end uses the resolved target instead, since a relative text would
  // then be taken from the process's working directory.
  const stdfs::path& source = old_target ? *old_target : canonical_target;
  if (links.create_dir_symlink(source, link_path)) return;
  if (links.create_junction(source, link_path)) return;
  (void)fs::copy_dir_recursive(canonical_target, link_path, ops);
}

// Runs the checks that change nothing first, then places or matches the content, relinks, and
// writes the rows last. Disk changes cannot join the database transaction, so each failure after
// the content is placed has to undo them by hand, in the reverse order.
Result<LinkAdoptionOutcome> adopt_foreign_link(db::Connection& connection,
                                               const stdfs::path& library_root,
                                               const stdfs::path& link_path,
                                               std::span<const records::AgentInstance> instances,
                                               platform::FileOps& ops, platform::LinkOps& links) {
  auto resolved = resolve_adopted_link(link_path, AdoptedLinkKind::Foreign, ops);
  if (!resolved) return fail(resolved.error());
  const stdfs::path& target = *resolved;
  auto recorded = db::load_deployment_by_path(connection, path_text(link_path));
  if (!recorded) return fail(recorded.error());
  // Returns before the library folder is created or the target's files are read, so repeating an
  // adoption costs little and changes nothing.
  if (*recorded) return outcome_of_recorded_link(connection, **recorded);
  auto root = usable_root(library_root, ops);
  if (!root) return fail(root.error());
  // Content already under the root would be copied into the library a second time. The prefix test
  // also matches the root itself.
  if (path_starts_with(target, *root)) return fail(std::string(msg::kLinkAlreadyInLibrary));

  auto manifest = skill::build_skill_manifest(target);
  if (!manifest) return fail(manifest.error());
  if (!lists_top_level_skill_md(*manifest)) {
    return fail(fmt::format(msg::kForeignMissingSkillMd, path_text(target)));
  }
  auto to = choose_destination(connection, *root, target, *manifest, link_path, ops);
  if (!to) return fail(to.error());

  // Must be read before create_link_deployment replaces the link, as the text is gone afterwards.
  // If it cannot be read, old_target stays empty and a restore uses the resolved target.
  std::optional<stdfs::path> old_target;
  if (auto stored = ops.read_link(link_path)) old_target = std::move(*stored);
  const auto parent = path_parent(link_path);
  const auto name = path_file_name(link_path);
  // The lossy conversion changes a name that is not valid UTF-8, so a difference means the
  // database text could not name this link exactly. A name holding the lone byte 0xFF is refused
  // this way. The link is still untouched at this point, so only a new folder has to go.
  if (!parent || !name || lossy_utf8(name->native()) != name->native()) {
    remove_new_folder(*to, link_path, ops);
    return fail(std::string(!parent ? msg::kLinkWithoutParent : msg::kLinkNameInvalid));
  }
  auto linked = deploy::create_link_deployment(to->folder, *parent, name->native(), true,
                                               deploy::ReplacePolicy::Adoption, links, ops);
  if (!linked) {
    remove_new_folder(*to, link_path, ops);
    return fail(linked.error());
  }
  const auto owner = find_owning_agent_instance(link_path, instances, ops);
  // The row takes the manifest's hash, computed from the outside folder before the copy. For a
  // reused skill it equals the stored hash, as that is how the skill was matched.
  const records::DeploymentRecord row =
      deployment_row(link_path, *to, owner, *linked, manifest->content_hash);
  if (auto failed = write_rows(connection, *to, row)) {
    if (failed->written) {
      // The link goes back first: remove_new_folder keeps the folder while the link still leads to
      // it, so the reverse order would leave the new folder behind even after a successful
      // restore.
      restore_foreign_link(link_path, old_target, target, ops, links);
      remove_new_folder(*to, link_path, ops);
    }
    return fail(std::move(failed->error));
  }
  record_adoption(connection, *to, link_path, target, linked->mode);
  return LinkAdoptionOutcome{to->skill_id, to->slug, linked->mode, false};
}

}  // namespace velmor::library
