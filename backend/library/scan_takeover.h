// What the library does with an agent scan: before it, the warm-up of the root registration
// (off the DB lock); after it, under the DB lock, the adoption of the linked skills the scan
// found, the registration of skill folders in the library root, and the removal from the result
// of every folder the library itself deployed into an agent's skill folder.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include "agents/detection_context.h"
#include "base/file_identity.h"
#include "base/result.h"
#include "db/connection.h"
#include "records/scan_records.h"

namespace velmor::library {

// The rel paths that have a library record. Requires: DB lock held.
Result<std::unordered_set<std::string>> registered_rel_paths(db::Connection& connection);

// The agent scan of `sources` (scan_all_agents), followed by prepare_root_registration with the
// rel paths in `registered`. Reads only, holds no lock; meant for the blocking pool.
records::ScanResult scan_for_library(const std::vector<records::ScanSource>& sources,
                                     const std::filesystem::path& library_root,
                                     const agents::DetectionContext& context,
                                     const std::unordered_set<std::string>& registered);

// Takes over what `scanned` found: adopts each skill with a foreign store (failures become
// "foreign_link_adopt_failed" issues), then each with a library link
// ("library_link_adopt_failed"), registers the root skills (their issues appended), and drops
// from the skills every folder that resolves to the same folder as the target of an
// agent-global deployment. The issues keep their order: the scan's, then those added here.
// Fails only with the database's text when the deployment targets cannot be read; the changes
// made before remain. Requires: DB lock held for the whole call.
Result<records::ScanResult> take_over_scan_result(db::Connection& connection,
                                                  const std::filesystem::path& library_root,
                                                  records::ScanResult scanned);

// The folders the library deployed into agents' skill folders: the resolved texts of their
// target paths (a path that cannot be resolved is left out), and the file identities of those
// folders.
struct DeployedTargets {
  std::unordered_set<std::string> canonical;
  std::unordered_set<FileIdentity, FileIdentityHash> identities;
  bool identities_complete = true;  // every resolved target's identity could be read
  bool empty() const { return canonical.empty(); }
};
DeployedTargets collect_canonical_paths(std::vector<std::string> paths);

// True (keep the skill) when the resolved text of the skill's path, or the path itself when it
// cannot be resolved, is not among the deployed targets. A skill folder whose identity differs
// from every deployed folder's is kept without resolving its path.
bool canonical_or_original_path(const records::ScannedSkill& skill, const DeployedTargets& deployed);

}  // namespace velmor::library
