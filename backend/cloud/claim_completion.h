// What the page records after it has written a library skill to the cloud: a completed claim
// (the skill now is a version of a cloud skill for the owner) and a listing just synced.
#pragma once

#include <string_view>

#include "base/result.h"
#include "db/attribution_rows.h"
#include "db/connection.h"

namespace velmor::cloud {

// Links the skill to the claimed cloud skill for the owner with the claimed version as both
// baseline and newest version, then records its current listing as synced. Fails with
// "库记录不存在" for an unknown skill and "该技能已归属其他云端身份，请先移出本地库后再重新发布"
// when the owner links it to another cloud skill, writing nothing in both cases; with the
// database error otherwise (a cloud skill the owner links to another skill breaks the owner's
// uniqueness). The link and the listing hash are separate writes: when the second fails, the
// link stays. Requires: DB lock held.
Result<void> complete_library_skill_claim(db::Connection& connection,
                                          const db::AttributionUpsert& claim);

// Records the skill's current listing as synced for the owner; a skill or link that is not there
// changes nothing. Fails with the database error. Requires: DB lock held.
Result<void> mark_library_skill_listing_synced(db::Connection& connection,
                                               std::string_view library_skill_id,
                                               std::string_view owner_user_id);

}  // namespace velmor::cloud
