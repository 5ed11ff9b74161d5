// Confirming claims: the page's decisions on the candidates a reconcile left open. A decision to
// associate is checked against the library folder, the rows and the cloud data it carries, and
// only then links the library skill to the cloud skill for the owner (content columns refreshed,
// attribution written, listing applied, in one transaction), followed by the skill's identity
// index claim and an audit event. A decision to defer changes nothing.
//
// Runs under the DB lock for its whole length, the folder hashing included (each associated
// decision rebuilds its folder's manifest, after the cheap textual and row checks).
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/claims_result.h"
#include "records/cloud_inputs.h"

namespace velmor::cloud {

// Fails as a whole only with "库目录不可用: {}" (the root cannot be resolved; nothing is done).
// Otherwise every refused decision is an item of `errors` with the decision's relPath and one of:
// "候选路径不属于该空间目录", the database's text, "库记录不存在", the texts of
// library_entity_path, "库实体已不存在", "云端技能 slug 与本地目录不一致", the texts of building
// the folder's record, "本地内容已变化，请重新扫描后确认", "云端技能或版本信息不完整",
// "基线版本不在云端版本列表中", "最新版本不在云端版本列表中", "该云端技能已关联到其他本地实体",
// or the claim writes' texts; a refused decision writes nothing. A library skill the owner has
// already attributed is passed over silently. Index and audit failures after the commit are
// ignored. `createdRecords` stays 0. Requires: DB lock held.
Result<records::ClaimsResult> apply_claim_confirmations(
    db::Connection& connection, const std::filesystem::path& library_root,
    std::string_view owner_user_id, const std::vector<records::CloudClaimConfirmation>& decisions,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::cloud
