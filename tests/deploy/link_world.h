// One library skill with one deployment in the agent's skills folder, for the tests of the
// replaced-link resolution, the link repair and the mode switch: "s1" at "demo", deployed as row
// "d1" of the given mode at skills/demo with `occupant` standing there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "deploy/deploy_world.h"
#include "support/faulty_file_ops.h"

namespace velmor::testing {

// Makes every removal (unlink or tree) of an entry whose name begins with `prefix` fail with
// EBUSY, as a staged sibling that cannot be deleted after the work is done.
void fail_removals_of(FaultyFileOps& ops, const std::string& prefix);

struct LinkWorld {
  LinkWorld(Occupant occupant, records::DeploymentMode mode);

  std::filesystem::path folder() const { return w.skill_folder("demo"); }
  // What a correct link deployment at the target looks like on disk.
  TreeSnapshot linked() const;
  // The journal rows: type, phase, status, skill, source path, target path, last error.
  std::vector<std::string> journal();
  // Hidden siblings of the target with this prefix.
  std::vector<std::string> siblings(const std::string& prefix) const;

  DeployWorld w;
  std::filesystem::path target = w.skills / "demo";
};

}  // namespace velmor::testing
