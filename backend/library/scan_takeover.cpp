// The library's part of an agent scan.
#include "library/scan_takeover.h"

#include <algorithm>

#include "base/path_text.h"
#include "base/resolve_path.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "library/adopt_foreign_link.h"
#include "library/adopt_library_link.h"
#include "library/messages.h"
#include "library/register_root_skills.h"
#include "scan/scan_all_agents.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// Adopts every skill `selects` picks (copies taken first, as the list is not changed meanwhile),
// turning each failure into an issue with `code`.
template <class Select, class Adopt>
void adopt_each(const records::ScanResult& scanned, Select selects, Adopt adopt,
                std::string_view code, std::vector<records::ScanIssue>& issues) {
  std::vector<std::string> paths;
  for (const records::ScannedSkill& skill : scanned.skills) {
    if (selects(skill)) paths.push_back(skill.path);
  }
  for (const std::string& path : paths) {
    // A failure becomes an issue under the skill's path and the loop goes on, so one bad link does
    // not hold up the others.
    if (auto adopted = adopt(path); !adopted) {
      issues.push_back({path, std::string(code), std::move(adopted.error().text)});
    }
  }
}

}  // namespace

// Moves the texts out of the fetched list into a set, which gives scan_for_library the form it
// takes as `registered`.
Result<std::unordered_set<std::string>> registered_rel_paths(db::Connection& connection) {
  auto paths = db::library_skill_rel_paths(connection);
  if (!paths) return fail(paths.error());
  return std::unordered_set<std::string>(std::make_move_iterator(paths->begin()),
                                         std::make_move_iterator(paths->end()));
}

records::ScanResult scan_for_library(const std::vector<records::ScanSource>& sources,
                                     const stdfs::path& library_root,
                                     const agents::DetectionContext& context,
                                     const std::unordered_set<std::string>& registered) {
  // The result is complete after this call; the preparation that follows is given only the root
  // and the rel paths and does not alter it.
  records::ScanResult result = scan::scan_all_agents(sources, library_root, context);
  prepare_root_registration(library_root, registered);
  return result;
}

Result<records::ScanResult> take_over_scan_result(db::Connection& connection,
                                                  const stdfs::path& library_root,
                                                  records::ScanResult scanned) {
  std::vector<records::ScanIssue> issues;
  // Both adoption passes read `scanned` as the scan left it, so a skill with a foreign store and a
  // library link is handed to both. Nothing is removed from the skills until the filter further
  // down.
  adopt_each(
      scanned, [](const records::ScannedSkill& skill) { return skill.foreign_store.has_value(); },
      [&](const std::string& path) {
        return adopt_foreign_link(connection, library_root, path, scanned.agents);
      },
      msg::kIssueForeignLinkAdoptFailed, issues);
  adopt_each(
      scanned, [](const records::ScannedSkill& skill) { return skill.library_link.has_value(); },
      [&](const std::string& path) {
        return adopt_library_link(connection, library_root, path, scanned.agents);
      },
      msg::kIssueLibraryLinkAdoptFailed, issues);
  std::vector<records::ScanIssue> registered = register_shared_root_skills(connection, library_root);
  issues.insert(issues.end(), std::make_move_iterator(registered.begin()),
                std::make_move_iterator(registered.end()));

  // Read after the adoptions and the registration, so that the filter works with the target rows
  // as those steps leave them.
  auto targets = db::agent_global_target_paths(connection);
  if (!targets) return fail(targets.error());
  const DeployedTargets deployed = collect_canonical_paths(std::move(*targets));
  // Without deployed folders every skill would be kept anyway, so the file lookups per skill are
  // saved.
  if (!deployed.empty()) {
    // The predicate answers "keep", while erase_if wants "drop", hence the negation.
    std::erase_if(scanned.skills, [&](const records::ScannedSkill& skill) {
      return !canonical_or_original_path(skill, deployed);
    });
  }
  // Done last: the new issues were collected apart from the scan's own so that they follow them in
  // the result.
  scanned.issues.insert(scanned.issues.end(), std::make_move_iterator(issues.begin()),
                        std::make_move_iterator(issues.end()));
  return scanned;
}

DeployedTargets collect_canonical_paths(std::vector<std::string> paths) {
  DeployedTargets deployed;
  for (const std::string& path : paths) {
    const auto canonical = resolve_path(path);
    // A target that cannot be resolved adds no text to match against, so it does not make the
    // identities incomplete either. Of three targets, one gone and one with an unreadable
    // identity, two texts and one identity remain, and identities_complete is false.
    if (!canonical) continue;
    // Several target paths that lead to the same folder end up as one text.
    deployed.canonical.insert(path_text(*canonical));
    if (const auto identity = file_identity(*canonical)) {
      deployed.identities.insert(*identity);
    } else {
      // One unknown identity is enough to rule out the shortcut in canonical_or_original_path: a
      // skill's identity missing from the set would no longer prove that its folder is not a
      // deployed one.
      deployed.identities_complete = false;
    }
  }
  return deployed;
}

bool canonical_or_original_path(const records::ScannedSkill& skill,
                                const DeployedTargets& deployed) {
  // Equal canonical paths mean one folder, so a folder that is none of the deployed ones needs
  // no resolving. A path whose identity cannot be read is decided by its texts.
  if (deployed.identities_complete) {
    // Only a difference decides here. A matching or unreadable identity falls through to the
    // comparison of texts, which has the last word.
    const auto identity = file_identity(skill.path);
    if (identity && !deployed.identities.contains(*identity)) return true;
  }
  const auto canonical = resolve_path(skill.path);
  // An unresolvable skill path is compared as it stands, so it is dropped only if that very text
  // is among the resolved targets.
  return !deployed.canonical.contains(canonical ? path_text(*canonical) : skill.path);
}

}  // namespace velmor::library
