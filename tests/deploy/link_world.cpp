// LinkWorld.
#include "deploy/link_world.h"

#include <cerrno>

#include "db/db_test_support.h"

namespace velmor::testing {

// Both kinds of removal are covered because a staged entry may be a link or a folder. The prefix
// is captured by value, so the rule does not depend on the caller's string.
void fail_removals_of(FaultyFileOps& ops, const std::string& prefix) {
  ops.fail_when([prefix](const FileCall& call) -> std::optional<int> {
    const bool removal = call.op == "unlink" || call.op == "remove_tree";
    if (removal && call.path.filename().string().starts_with(prefix)) return EBUSY;
    return std::nullopt;
  });
}

// The skill comes first: its folder is what a link placed at the target leads to, and the row
// refers to its id.
LinkWorld::LinkWorld(Occupant occupant, records::DeploymentMode mode) {
  w.add_skill("s1", "demo");
  w.place(occupant, target, folder());
  w.add_row(w.agent_row("d1", "s1", target, mode));
}

TreeSnapshot LinkWorld::linked() const { return {{"", "link " + folder().string()}}; }

// Row id order lets tests compare the journal with their sequence of calls.
std::vector<std::string> LinkWorld::journal() {
  return db::testing::rows(w.db(),
                           "SELECT operation_type, phase, status, library_skill_id, source_path, "
                           "target_path, last_error FROM library_operations ORDER BY rowid");
}

std::vector<std::string> LinkWorld::siblings(const std::string& prefix) const {
  return names_with_prefix(w.skills, prefix);
}

}  // namespace velmor::testing
