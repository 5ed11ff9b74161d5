// The listing hash: a digest of what a skill shows in its cloud listing (display name, display
// description, icon and tags), recorded per account at each successful sync so that the library
// can tell a listing edited since then ("stale") from one in step with the cloud.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "records/library_skill_record.h"

namespace velmor::library {

// The lower-case hex SHA-256 of the normalised listing: the trimmed display name and description,
// the icon reference (the blob reference, else the icon; a staged "local:" reference counts as
// the "blob:" one it will become, anything but those two forms as none) and the tags in slot
// order joined by line feeds, each of the four followed by one zero byte. The derived title,
// description and version do not count. Never fails.
std::string compute_listing_hash(const records::LibrarySkillRecord& record);

// Records the skill's current listing as synced for `owner_user_id`. A missing skill, or an owner
// without a link to it, changes nothing and succeeds. Fails with the database error.
// Requires: DB lock held.
Result<void> store_listing_hash(db::Connection& connection, std::string_view library_skill_id,
                                std::string_view owner_user_id);

}  // namespace velmor::library
