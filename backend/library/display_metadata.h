// Display metadata of a library skill: the name, description and version the user shows instead
// of the skill's own texts, and its category tags.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::library {

// What the user asks for; absent values keep what is stored.
struct DisplayMetadataChange {
  std::optional<std::string> display_name;
  std::optional<std::string> display_description;
  std::optional<std::string> display_version;
  std::optional<std::vector<std::string>> tags;  // an empty list removes every tag
};

// Checks the name, the description, the version and then the tags (display_checks.h,
// validate_skill_tags) before writing anything; the first refusal is returned and nothing
// changes. Then sets the overrides that came out of the checks with a value (a blank one keeps
// the stored override) and, when tags were given, replaces the skill's tags (primary first).
// The two writes are separate statements: when the tag replacement fails, the overrides stay
// set. An id that names no skill changes nothing and is no error. The listing hash is left to
// the next listing. Fails with the database error's text.
// Requires: DB lock held.
Result<void> set_display_metadata(db::Connection& connection, std::string_view library_skill_id,
                                  const DisplayMetadataChange& change);

}  // namespace velmor::library
