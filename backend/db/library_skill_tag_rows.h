// The ordered tag rows of library skills: reading them and replacing them as a whole.
// Requires: DB lock held by the caller; the connection may carry the caller's transaction.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::db {

// The skill's tag slugs in slot order; an unknown id has none.
Result<std::vector<std::string>> tags_of_library_skill(Connection& connection,
                                                       std::string_view library_skill_id);

// Every skill's tag slugs, keyed by skill id, each list in slot order: one statement for all
// skills, so a listing needs no query per skill.
Result<std::unordered_map<std::string, std::vector<std::string>>> tags_by_library_skill(
    Connection& connection);

// Replaces the skill's tags with the slugs the tag vocabulary knows: primaries first, then
// secondaries, each group in the given order, in slots 1, 2, ...; unknown slugs are dropped and
// duplicates are kept. The tagging rules are the callers' to check beforehand. Runs under a
// savepoint, inside or outside a caller's transaction: when a statement fails (a fifth known tag
// breaks the slot check) the skill keeps exactly the tags it had. Does not touch updated_at.
Result<void> replace_library_skill_tags(Connection& connection, std::string_view library_skill_id,
                                        std::span<const std::string> tags);

}  // namespace velmor::db
