// deployment_target_paths.
#include "db/deployment_targets.h"

namespace velmor::db {

// Without rows the vector is empty; one target_path that cannot be read fails the whole list.
Result<std::vector<std::string>> deployment_target_paths(Connection& connection) {
  return connection.query_all("SELECT target_path FROM skill_deployments",
                              [](const Row& row) { return row.text(0); });
}

}  // namespace velmor::db
