// The reconcile of cloud claims.
#include "cloud/claims_reconcile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

#include "cloud/claim_writes.h"
#include "cloud/index_writes.h"
#include "cloud/messages.h"
#include "db/attribution_rows.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "library_store/library_layout.h"
#include "records/enum_text.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using records::ClaimMatchKind;

// The workspace id of a rel path ".spaces/<id>[/...]", or none.
std::optional<std::string_view> space_of(std::string_view rel_path) {
  // For ".spaces/a1/pdf" and ".spaces/a1" the result is "a1"; ".spaces2/x" gives none because a
  // slash must follow the prefix. The size test comes first so that the index stays in range. The
  // view points into rel_path and lives no longer than it.
  const std::string_view prefix = library_store::kSpacesDirName;
  if (!rel_path.starts_with(prefix) || rel_path.size() <= prefix.size() ||
      rel_path[prefix.size()] != '/') {
    return std::nullopt;
  }
  const std::string_view rest = rel_path.substr(prefix.size() + 1);
  return rest.substr(0, rest.find('/'));
}

std::string_view folder_name_of(std::string_view rel_path) {
  const size_t slash = rel_path.rfind('/');
  return slash == std::string_view::npos ? rel_path : rel_path.substr(slash + 1);
}

struct BaseMatch {
  VersionPin base;
  ClaimMatchKind kind = ClaimMatchKind::Latest;
};

// The cloud version the folder's content `hash` is, by the first rule that applies: the owner's
// index claim for this cloud skill with that base hash, the newest version, an earlier version.
std::optional<BaseMatch> match_base(const std::optional<records::IndexClaim>& claim,
                                    const records::CloudReclaimSkill& cloud,
                                    std::string_view hash) {
  // The claim counts only while the folder still has the content it was written for; after an edit
  // the hashes below decide. It goes first because it names one version even when several have
  // equal content. It supplies no version number, so the listing is later applied with its own
  // version.
  if (claim && claim->cloud_skill_id == cloud.cloud_skill_id && claim->base_hash == hash) {
    return BaseMatch{{claim->base_version, claim->base_hash, std::nullopt},
                     claim->base_version == cloud.latest_version_id ? ClaimMatchKind::Latest
                                                                    : ClaimMatchKind::Older};
  }
  // Tested before the list, so content shared by the newest and an earlier version is taken as the
  // newest.
  if (hash == cloud.latest_hash) {
    return BaseMatch{{cloud.latest_version_id, cloud.latest_hash, cloud.latest_version_no},
                     ClaimMatchKind::Latest};
  }
  // Among listed versions with the same hash, the first in list order wins.
  for (const records::CloudVersionRef& version : cloud.versions) {
    if (version.content_hash == hash) {
      return BaseMatch{{version.version_id, version.content_hash, version.version_no},
                       ClaimMatchKind::Older};
    }
  }
  return std::nullopt;
}

// One pass serves all folders of a space; `out` is the result of the whole run, shared by the
// passes of all spaces.
struct SpacePass {
  db::Connection& connection;
  const stdfs::path& library_root;
  std::string_view owner_user_id;
  const library::SpaceRegistrationWorkspace& space;
  records::ClaimsResult& out;
};

// Title, hash and modification time come from the folder as it was read, since the stored row may
// be behind it; path and slug come from the working record. The cloud name stays empty when there
// is no listing.
records::ClaimConflict conflict_item(const SpacePass& pass, const library::SpaceFolderCandidate& folder,
                                     const records::LibrarySkillRecord& working,
                                     const records::CloudReclaimSkill& cloud) {
  return records::ClaimConflict{
      working.rel_path,
      folder.record.title,
      working.slug,
      pass.space.workspace_id,
      pass.space.workspace_type,
      cloud.cloud_skill_id,
      cloud.listing ? cloud.listing->name : std::nullopt,
      cloud.slug,
      folder.record.content_hash,
      folder.modified_at,
      cloud.latest_version_id,
      cloud.latest_version_no,
      cloud.latest_hash,
      cloud.listing};
}

// Reads the row, the link and the cloud identity first, then writes in one transaction, and
// reports the outcome only after the commit. A failure before that becomes one error item and
// leaves the other folders unaffected.
void reconcile_folder(const SpacePass& pass, const library::SpaceFolderCandidate& folder) {
  const std::string& rel_path = folder.rel_path;
  const records::LibrarySkillRecord& built = folder.record;
  const std::string& hash = built.content_hash;
  const auto refuse = [&](std::string text) {
    pass.out.errors.push_back(records::ClaimError{rel_path, std::move(text)});
  };

  auto stored = db::library_skill_by_rel_path(pass.connection, rel_path);
  if (!stored) return refuse(stored.error().text);
  const bool is_new = !*stored;
  if (!is_new) {
    // Linked while the folders were registered without the lock: nothing to do.
    auto link = db::attribution_of(pass.connection, (*stored)->id, pass.owner_user_id);
    if (!link) return refuse(link.error().text);
    if (*link) return;
  }
  // For a new folder this is the very record inserted below, so its id is already right for the
  // link and the audit row.
  const records::LibrarySkillRecord& working = is_new ? built : **stored;

  // Cloud skills are found by the folder's name, not by the slug stored in the row.
  const auto found = pass.space.cloud_skills_by_slug.find(std::string(folder_name_of(rel_path)));
  const records::CloudReclaimSkill* cloud =
      found == pass.space.cloud_skills_by_slug.end() ? nullptr : &found->second;
  // Found out before the transaction, because trying to write such a link would fail and roll back
  // the content refresh with it. This way the refresh is committed and the folder is reported as a
  // conflict.
  bool linked_elsewhere = false;
  if (cloud != nullptr) {
    auto other =
        db::library_skill_by_cloud_identity(pass.connection, pass.owner_user_id, cloud->cloud_skill_id);
    if (!other) return refuse(other.error().text);
    linked_elsewhere = *other && (*other)->id != working.id;
  }

  // Opened even when no cloud skill matches: a folder new to the library gets its row and a
  // changed one its new content, linked or not.
  auto transaction = db::Transaction::begin(pass.connection);
  if (!transaction) return refuse(transaction.error().text);
  if (auto refreshed = refresh_library_skill_content(transaction->connection(), working, built,
                                                     is_new, hash);
      !refreshed) {
    return refuse(refreshed.error().text);
  }
  std::optional<BaseMatch> match;
  if (cloud != nullptr && !linked_elsewhere) match = match_base(folder.claim, *cloud, hash);
  if (match) {
    const ClaimLink link{working.id, pass.owner_user_id, pass.space.workspace_id,
                         pass.space.workspace_type, cloud->cloud_skill_id};
    // The number is left out because upsert_attribution reads only that of the base.
    const VersionPin latest{cloud->latest_version_id, cloud->latest_hash, std::nullopt};
    if (auto linked =
            upsert_attribution(transaction->connection(), link, match->base, latest, cloud->listing);
        !linked) {
      return refuse(linked.error().text);
    }
  }
  if (auto committed = transaction->commit(); !committed) return refuse(committed.error().text);
  // Counted after the commit, so an insert that was rolled back does not show up in the total.
  if (is_new) ++pass.out.created_records;

  // Puts the folder into exactly one list. The null test must come first, since the later branches
  // dereference `cloud`. Content that equals no known version goes to needs_confirmation, where
  // the user chooses the baseline.
  if (cloud == nullptr) {
    pass.out.cloud_missing.push_back(records::CloudMissingSkill{
        working.rel_path, built.title, working.slug, pass.space.workspace_id,
        pass.space.workspace_type, hash});
  } else if (linked_elsewhere) {
    pass.out.conflicts.push_back(conflict_item(pass, folder, working, *cloud));
  } else if (!match) {
    pass.out.needs_confirmation.push_back(conflict_item(pass, folder, working, *cloud));
  } else {
    // The link is committed; the index file and the audit row only follow it.
    (void)record_index_claim(pass.connection, pass.library_root, working.id, pass.owner_user_id);
    db::audit_library_skill(pass.connection, db::audit_operations::kCloudLinkRecovered, working.id,
                            nlohmann::json{{"cloudSkillId", cloud->cloud_skill_id},
                                           {"matchKind", records::enum_text(match->kind)},
                                           {"relPath", working.rel_path},
                                           {"versionId", match->base.version_id},
                                           {"workspaceId", pass.space.workspace_id}});
    pass.out.claimed.push_back(records::ClaimMatch{
        working.rel_path, working.slug, pass.space.workspace_id, cloud->cloud_skill_id,
        match->base.version_id, match->base.version_no, match->kind});
  }
}

}  // namespace

std::set<std::string> select_attributed_space_paths(
    const std::vector<records::LibrarySkillRecord>& skills,
    const std::unordered_map<std::string, records::AttributionRecord>& owner_links,
    const std::set<std::string>& workspace_ids) {
  std::set<std::string> paths;
  for (const records::LibrarySkillRecord& skill : skills) {
    // The map is keyed by library skill id, so a skill linked only by other owners is not
    // selected.
    if (!owner_links.contains(skill.id)) continue;
    const auto space = space_of(skill.rel_path);
    if (space && workspace_ids.contains(std::string(*space))) paths.insert(skill.rel_path);
  }
  return paths;
}

Result<std::set<std::string>> gather_attributed_space_paths(
    db::Connection& connection, std::string_view owner_user_id,
    const std::vector<records::CloudReclaimWorkspace>& workspaces) {
  std::set<std::string> workspace_ids;
  for (const records::CloudReclaimWorkspace& workspace : workspaces) {
    workspace_ids.insert(workspace.workspace_id);
  }
  auto links = db::attributions_of_owner(connection, owner_user_id);
  if (!links) return fail(links.error());
  auto skills = db::library_skills_all(connection);
  if (!skills) return fail(skills.error());
  return select_attributed_space_paths(*skills, *links, workspace_ids);
}

// Has no failure of its own: registration errors are copied first, then folder errors are added as
// they occur, and the caller gets whatever was achieved.
records::ClaimsResult reconcile_cloud_claims(db::Connection& connection,
                                             const stdfs::path& library_root,
                                             std::string_view owner_user_id,
                                             const library::SpaceRegistration& registration) {
  records::ClaimsResult out;
  for (const library::SpaceRegistrationError& error : registration.errors) {
    out.errors.push_back(records::ClaimError{error.rel_path, error.message});
  }
  out.skipped_workspaces = registration.skipped_workspaces;
  for (const library::SpaceRegistrationWorkspace& space : registration.workspaces) {
    const SpacePass pass{connection, library_root, owner_user_id, space, out};
    for (const library::SpaceFolderCandidate& folder : space.folders) reconcile_folder(pass, folder);
  }
  return out;
}

// Takes the database lock twice, for gathering the attributed paths and for reconciling, and
// leaves it free during the slow folder work between. Rows may change in that gap, so
// reconcile_folder looks up each row and link again instead of relying on the first reading.
Result<records::ClaimsResult> reconcile_library_cloud_claims(
    db::DatabaseState& database, const stdfs::path& library_root, std::string_view owner_user_id,
    std::vector<records::CloudReclaimWorkspace> workspaces, const BlockingRunner& run_blocking) {
  std::set<std::string> attributed;
  {
    // The guard must end with this block; held longer, it would keep the lock during the folder
    // work and still be there when the second lock is taken.
    auto guard = database.lock();
    if (!guard) return fail(guard.error());
    auto gathered = gather_attributed_space_paths(**guard, owner_user_id, workspaces);
    if (!gathered) return fail(gathered.error());
    attributed = std::move(*gathered);
  }
  // Reading and hashing the folders happens here, without the lock.
  std::optional<Result<library::SpaceRegistration>> registered;
  // The runner has to finish the work before it returns, as the lambda uses local variables by
  // reference and its result is read right after. It may run the work only once, because
  // `workspaces` is moved away.
  run_blocking([&] {
    registered.emplace(library::register_space_folders(library_root, std::move(workspaces),
                                                       attributed, owner_user_id));
  });
  // Still empty when the runner returned without running the work; a registration that ran and
  // failed is the next case.
  if (!registered) return fail(std::string(msg::kRegistrationNotRun));
  if (!*registered) return fail(registered->error());
  auto guard = database.lock();
  if (!guard) return fail(guard.error());
  return reconcile_cloud_claims(**guard, library_root, owner_user_id, **registered);
}

}  // namespace velmor::cloud
