// One scan root.
#include "scan/scan_root.h"

#include <algorithm>

#include "base/path_text.h"
#include "base/resolve_path.h"
#include "scan/messages.h"
#include "scan/scan_paths.h"
#include "scan/skill_walk.h"

namespace velmor::scan {

namespace stdfs = std::filesystem;

// Prepares the scope of a walk, runs the walk from one root and returns its finds sorted. The
// root, the library and the foreign store are all resolved to canonical paths first, so that the
// walk compares like with like. Only a root that fails to resolve ends the scan early; a missing
// library or store just leaves its part of the scope empty.
std::vector<ForeignStore> foreign_stores(const std::optional<stdfs::path>& home) {
  if (!home) return {};
  const auto store = resolve_path(*home / ".skills-manager" / "skills");
  if (!store) return {};
  return {ForeignStore{".skills-manager", store->native()}};
}

void sort_by_name_then_path(std::vector<records::ScannedSkill>& skills) {
  std::stable_sort(skills.begin(), skills.end(),
                   [](const records::ScannedSkill& a, const records::ScannedSkill& b) {
                     if (const int c = a.name.compare(b.name); c != 0) return c < 0;
                     return a.path.compare(b.path) < 0;
                   });
}

RootScan scan_root(const stdfs::path& root, const std::optional<std::string>& tool_id,
                   const std::optional<stdfs::path>& library_root,
                   const std::optional<stdfs::path>& home) {
  WalkScope scope;
  scope.stores = foreign_stores(home);
  const auto canonical_root = resolve_path(root);
  if (!canonical_root) {
    RootScan failed;
    // The issue carries the root as the caller wrote it, because there is no canonical form to
    // show.
    failed.issues.push_back(
        scan_issue_from_io_error(root.native(), canonical_root.error(), msg::kUnreadableDirectory));
    return failed;
  }
  scope.root = canonical_root->native();
  scope.tool_id = tool_id;
  if (library_root) {
    if (auto canonical_library = resolve_path(*library_root)) {
      scope.library_root = canonical_library->native();
    }
  }
  WalkOutput out;
  // The walk starts with no link context (nullptr), as the root itself was not reached through a
  // followed link.
  find_skill_dirs(scope.root, scope, nullptr, out);
  sort_by_name_then_path(out.skills);
  return RootScan{std::move(out.skills), std::move(out.issues)};
}

}  // namespace velmor::scan
