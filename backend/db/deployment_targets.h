// The target paths of every deployment row, read alone: what start-up needs to know which folders
// to look into, without the cost of whole rows.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/connection.h"

namespace velmor::db {

// Every row's target_path as stored, in no particular order.
Result<std::vector<std::string>> deployment_target_paths(Connection& connection);

}  // namespace velmor::db
