// Reconciling cloud claims: the owner's space folders matched against the cloud skills of the
// owner's workspaces. Folders new to the library get their rows; a folder whose content is a
// known version of the cloud skill of its name is linked to it for the owner (its identity index
// claim written, an audit event recorded); the rest is reported: candidates to confirm, cloud
// skills already linked elsewhere, folders without a cloud skill, workspaces without a space
// folder, and per-folder failures.
//
// Locks and threads: the attributed space paths are gathered under the DB lock; the lock is then
// released while the space folders are registered (read and hashed) on the blocking pool, and
// taken again for the matching, which reads no skill file: only rows and index files. Each folder
// is one transaction.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "db/db.h"
#include "library/register_space_folders.h"
#include "records/attribution_record.h"
#include "records/claims_result.h"
#include "records/cloud_inputs.h"
#include "records/library_skill_record.h"

namespace velmor::cloud {

// The rel paths of the skills that the owner has attributed and that lie in the space folder of
// one of `workspace_ids` (rel path ".spaces/<id>" or ".spaces/<id>/...", compared bytewise).
std::set<std::string> select_attributed_space_paths(
    const std::vector<records::LibrarySkillRecord>& skills,
    const std::unordered_map<std::string, records::AttributionRecord>& owner_links,
    const std::set<std::string>& workspace_ids);

// The same read from the database. Fails with the database's text. Requires: DB lock held.
Result<std::set<std::string>> gather_attributed_space_paths(
    db::Connection& connection, std::string_view owner_user_id,
    const std::vector<records::CloudReclaimWorkspace>& workspaces);

// The matching phase over a registration. Never fails as a whole: every failure of a folder is
// an item of `errors` with the folder's rel path, and the folder's transaction is rolled back.
// Index and audit failures are ignored. Requires: DB lock held.
records::ClaimsResult reconcile_cloud_claims(db::Connection& connection,
                                             const std::filesystem::path& library_root,
                                             std::string_view owner_user_id,
                                             const library::SpaceRegistration& registration);

// Runs a piece of work on the blocking pool and returns when it has finished.
using BlockingRunner = std::function<void(const std::function<void()>&)>;

// The whole command: gather under the lock, register on `run_blocking` without it, match under
// it again. Fails with the poisoned-lock text, the database's text of the gathering, or the
// registration's ("库目录不可用: {}"); nothing is written then.
Result<records::ClaimsResult> reconcile_library_cloud_claims(
    db::DatabaseState& database, const std::filesystem::path& library_root,
    std::string_view owner_user_id, std::vector<records::CloudReclaimWorkspace> workspaces,
    const BlockingRunner& run_blocking);

}  // namespace velmor::cloud
