// Applying a cloud skill's listing (display name, description, icon, version, tags) to a library
// skill, and recording the listing as synced for the owner when the skill then shows exactly it.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "records/cloud_inputs.h"

namespace velmor::cloud {

// With `overwrite` off the listing only fills what the user left unset: display fields that are
// NULL, an icon that is neither custom nor a content reference, tags when the listing has some.
// With it on the listing replaces the display metadata, clearing what it does not carry (a
// rejected text keeps the current value). Texts are judged by the display checks; a rejected one
// is never an error, only unused. When the listing carries something and the reloaded skill shows
// it exactly, the listing hash is stored for `owner_user_id`. No listing, or one with only blank
// texts and no tags, writes nothing. Fails with "库记录不存在" or the database error; opens no
// transaction of its own, so what ran before a failure stays in the caller's.
// Requires: DB lock held.
Result<void> apply_cloud_listing(db::Connection& connection, std::string_view library_skill_id,
                                 std::string_view owner_user_id,
                                 const std::optional<records::CloudSkillListing>& listing,
                                 bool overwrite);

}  // namespace velmor::cloud
