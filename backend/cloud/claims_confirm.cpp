// Confirming claims.
#include "cloud/claims_confirm.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "base/io_error.h"
#include "base/resolve_path.h"
#include "base/white_space.h"
#include "cloud/claim_writes.h"
#include "cloud/index_writes.h"
#include "cloud/messages.h"
#include "db/attribution_rows.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "db/transaction.h"
#include "library/record_from_folder.h"
#include "library_store/library_layout.h"
#include "records/enum_text.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using records::CloudClaimConfirmation;

Error refusal(std::string_view text) { return Error{std::string(text)}; }

// Id and hash must match in the same entry; a listed id with another hash does not count.
bool lists_version(const CloudClaimConfirmation& d, std::string_view id, std::string_view hash) {
  return std::any_of(d.versions.begin(), d.versions.end(), [&](const records::CloudVersionRef& v) {
    return v.version_id == id && v.content_hash == hash;
  });
}

// The checks that need neither the folder nor the database: the cloud data of the decision.
Result<void> check_cloud_data(const CloudClaimConfirmation& d) {
  // Text of nothing but white space counts as missing. The version numbers are optional and are
  // not checked.
  for (const std::string* text :
       {&d.cloud_skill_id, &d.base_version_id, &d.base_hash, &d.latest_version_id, &d.latest_hash}) {
    if (trim_white_space(*text).empty()) return fail(refusal(msg::kConfirmCloudIncomplete));
  }
  // When base and latest are the same id and hash, the version list is not consulted, so an empty
  // list passes. If only one of the two agrees, for example the same id with different hashes,
  // both pairs must be in the list.
  const bool base_is_latest =
      d.base_version_id == d.latest_version_id && d.base_hash == d.latest_hash;
  if (!base_is_latest && !lists_version(d, d.base_version_id, d.base_hash)) {
    return fail(refusal(msg::kConfirmBaseUnknown));
  }
  if (!base_is_latest && !lists_version(d, d.latest_version_id, d.latest_hash)) {
    return fail(refusal(msg::kConfirmLatestUnknown));
  }
  return {};
}

// Borrows everything it holds, so it must not outlive the call that builds it.
struct ConfirmPass {
  db::Connection& connection;
  const stdfs::path& root;  // resolved
  std::string_view owner_user_id;
  platform::FileOps& ops;
};

// The link the decision makes, none when the skill is already attributed for the owner, or the
// refusal. Writes only in its last step, in one transaction.
Result<std::optional<records::ClaimMatch>> confirm_one(const ConfirmPass& pass,
                                                       const CloudClaimConfirmation& d) {
  // The closing slash keeps the comparison to whole ids: workspace "a1" gives ".spaces/a1/", which
  // ".spaces/a10/pdf" does not start with.
  const std::string prefix = fmt::format("{}/{}/", library_store::kSpacesDirName, d.workspace_id);
  if (!d.rel_path.starts_with(prefix)) return fail(refusal(msg::kConfirmOutsideSpace));
  auto stored = db::library_skill_by_rel_path(pass.connection, d.rel_path);
  if (!stored) return fail(stored.error());
  if (!*stored) return fail(refusal(msg::kLibrarySkillMissing));
  // Refers into `stored` and keeps the values from before the refresh; the id, path and slug used
  // further down come from here.
  const records::LibrarySkillRecord& row = **stored;
  auto folder = library_store::library_entity_path(pass.root, row.rel_path);
  if (!folder) return fail(folder.error());
  // A failed stat and an entry that is not a directory are refused alike.
  const auto kind = pass.ops.stat(*folder);
  if (!kind || kind->type != platform::EntryType::Directory) {
    return fail(refusal(msg::kConfirmFolderGone));
  }
  // The cloud slug is compared with the last part of the path, "pdf" for ".spaces/a1/pdf", and not
  // with the slug column of the row.
  const size_t slash = row.rel_path.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(row.rel_path)
                                    : std::string_view(row.rel_path).substr(slash + 1);
  if (name != d.cloud_slug) return fail(refusal(msg::kConfirmSlugMismatch));
  auto built = library::build_library_skill_record(*folder, row.rel_path, row.slug);
  if (!built) return fail(built.error());
  // The decision was made for the content with local_hash. If the folder was edited since then,
  // the chosen baseline may no longer fit it, so a new scan is required.
  if (built->manifest.content_hash != d.local_hash) {
    return fail(refusal(msg::kConfirmContentChanged));
  }
  if (auto checked = check_cloud_data(d); !checked) return fail(checked.error());

  auto link = db::attribution_of(pass.connection, row.id, pass.owner_user_id);
  if (!link) return fail(link.error());
  // Any link of the owner ends the decision here, whichever cloud skill it names. As this comes
  // after the folder and cloud checks, an attributed skill whose folder has changed is still
  // reported as an error.
  if (*link) return std::nullopt;
  // Asked before writing so that the refusal can say what is wrong; the upsert would otherwise
  // fail on the owner's uniqueness with a database text.
  auto other = db::library_skill_by_cloud_identity(pass.connection, pass.owner_user_id,
                                                   d.cloud_skill_id);
  if (!other) return fail(other.error());
  if (*other && (*other)->id != row.id) return fail(refusal(msg::kConfirmLinkedElsewhere));

  // The returns between here and the commit leave the transaction uncommitted, which is how a
  // failed listing write also takes back the content refresh and the link.
  auto transaction = db::Transaction::begin(pass.connection);
  if (!transaction) return fail(transaction.error());
  // The row is known to exist, hence false for a new folder, and local_hash was found equal to the
  // hash of the built record above.
  if (auto refreshed = refresh_library_skill_content(transaction->connection(), row,
                                                     built->record, false, d.local_hash);
      !refreshed) {
    return fail(refreshed.error());
  }
  const ClaimLink claim{row.id, pass.owner_user_id, d.workspace_id, d.workspace_type,
                        d.cloud_skill_id};
  const VersionPin base{d.base_version_id, d.base_hash, d.base_version_no};
  const VersionPin latest{d.latest_version_id, d.latest_hash, d.latest_version_no};
  if (auto linked = upsert_attribution(transaction->connection(), claim, base, latest, d.listing);
      !linked) {
    return fail(linked.error());
  }
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());

  // The link is committed; the index file and the audit row only follow it.
  (void)record_index_claim(pass.connection, pass.root, row.id, pass.owner_user_id, pass.ops);
  db::audit_library_skill(pass.connection, db::audit_operations::kCloudLinkRecovered, row.id,
                          nlohmann::json{{"cloudSkillId", d.cloud_skill_id},
                                         {"matchKind", records::enum_text(
                                                           records::ClaimMatchKind::Confirmed)},
                                         {"relPath", row.rel_path},
                                         {"versionId", d.base_version_id},
                                         {"workspaceId", d.workspace_id}});
  return records::ClaimMatch{row.rel_path,      row.slug,          d.workspace_id,
                             d.cloud_skill_id,  d.base_version_id, d.base_version_no,
                             records::ClaimMatchKind::Confirmed};
}

}  // namespace

Result<records::ClaimsResult> apply_claim_confirmations(
    db::Connection& connection, const stdfs::path& library_root, std::string_view owner_user_id,
    const std::vector<CloudClaimConfirmation>& decisions, platform::FileOps& ops) {
  // Resolved once, before the loop, so that all decisions work on the same root.
  const auto root = resolve_path(library_root);
  if (!root) {
    return fail(fmt::format(msg::kConfirmRootUnavailable, io_error_text(root.error())));
  }
  const ConfirmPass pass{connection, *root, owner_user_id, ops};
  records::ClaimsResult out;
  for (const CloudClaimConfirmation& decision : decisions) {
    if (decision.action == records::ClaimAction::Defer) continue;
    // Each decision has a transaction of its own, so a refusal leaves earlier links committed and
    // later decisions still run. An empty optional, from a skill already attributed, adds neither
    // a claim nor an error.
    auto confirmed = confirm_one(pass, decision);
    if (!confirmed) {
      out.errors.push_back(records::ClaimError{decision.rel_path, confirmed.error().text});
    } else if (*confirmed) {
      out.claimed.push_back(std::move(**confirmed));
    }
  }
  return out;
}

}  // namespace velmor::cloud
