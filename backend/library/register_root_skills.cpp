// register_shared_root_skills and its warm-up.
#include "library/register_root_skills.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "base/path_text.h"
#include "db/audit_trail.h"
#include "db/library_skill_rows.h"
#include "library/record_from_folder.h"
#include "library/root_skill_walk.h"
#include "library_store/library_layout.h"
#include "scan/messages.h"
#include "skill/manifest.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;

// Gives unrecorded skill folders below the library root their records, in two passes over the same
// walk. prepare_root_registration builds manifests ahead of time without a connection;
// register_shared_root_skills then walks again and lets register_folder check, build, insert and
// audit each folder. The passes share no variables here, only the manifest builder's cache. A
// folder that fails becomes a scan issue through add_issue, and the walk goes on.
void add_issue(std::vector<records::ScanIssue>& issues, const RootSkillFolder& at,
               std::string message) {
  issues.push_back({path_text(at.folder), std::string(scan::msg::kUnreadableSkill),
                    std::move(message)});
}

// The rel paths that had a record when the pass began, read at once instead of one lookup per
// folder; none when they cannot be read (each folder is then looked up on its own, so a failure
// is reported where it matters). Nothing else writes the table while the pass holds the lock.
std::optional<std::unordered_set<std::string>> recorded_rel_paths(db::Connection& connection) {
  // A failed read gives nullopt, not an empty set: both lead to a lookup per folder, but nullopt
  // says that the recorded paths are unknown.
  auto paths = db::library_skill_rel_paths(connection);
  if (!paths) return std::nullopt;
  return std::unordered_set<std::string>(std::make_move_iterator(paths->begin()),
                                         std::make_move_iterator(paths->end()));
}

// Registers one folder; true when a record was inserted.
bool register_folder(db::Connection& connection, const stdfs::path& root,
                     const std::optional<std::unordered_set<std::string>>& recorded,
                     const RootSkillFolder& at, std::vector<records::ScanIssue>& issues) {
  // Only the error matters here. This check comes before any lookup, so a name the library cannot
  // hold is reported on every pass that reaches it.
  if (auto place = library_store::library_entity_path(root, at.rel_path); !place) {
    add_issue(issues, at, place.error().text);
    return false;
  }
  // The set only saves lookups: a path missing from it is still looked up below. With 300 folders
  // of which 298 are in the set, two queries run; with no set, all 300 do.
  if (recorded && recorded->contains(at.rel_path)) return false;
  auto existing = db::library_skill_by_rel_path(connection, at.rel_path);
  if (!existing) {
    add_issue(issues, at, existing.error().text);
    return false;
  }
  if (*existing) return false;
  auto built = build_library_skill_record(at.folder, at.rel_path, at.name);
  if (!built) {
    add_issue(issues, at, built.error().text);
    return false;
  }
  const records::LibrarySkillRecord& record = built->record;
  // The audit event below is written only after this insert succeeds, so a failed insert leaves an
  // issue and no event.
  if (auto inserted = db::insert_library_skill(connection, record); !inserted) {
    add_issue(issues, at, inserted.error().text);
    return false;
  }
  nlohmann::json metadata = nlohmann::json::object();
  metadata["contentHash"] = record.content_hash;
  metadata["path"] = path_text(at.folder);
  metadata["relPath"] = record.rel_path;
  metadata["slug"] = record.slug;
  db::audit_library_skill(connection, db::audit_operations::kRegisterShared, record.id, metadata);
  return true;
}

}  // namespace

std::vector<records::ScanIssue> register_shared_root_skills(db::Connection& connection,
                                                            const stdfs::path& library_root,
                                                            platform::FileOps& ops) {
  // The walk and the path check both use this canonical root, so the two work from one form of the
  // path.
  const auto root = ops.canonical(library_root);
  if (!root) return {};
  const auto recorded = recorded_rel_paths(connection);
  return walk_root_skill_folders(
      *root, kMaxRootRegistrations,
      [&](const RootSkillFolder& at, std::vector<records::ScanIssue>& issues) {
        return register_folder(connection, *root, recorded, at, issues);
      },
      ops);
}

void prepare_root_registration(const stdfs::path& library_root,
                               const std::unordered_set<std::string>& registered,
                               platform::FileOps& ops) {
  const auto root = ops.canonical(library_root);
  if (!root) return;
  (void)walk_root_skill_folders(
      *root, kMaxRootRegistrations,
      [&](const RootSkillFolder& at, std::vector<records::ScanIssue>&) {
        // Mirrors the skips of register_folder, with the caller's set standing in for the
        // database, so manifests are built only for folders that pass would try to register.
        if (registered.contains(at.rel_path) ||
            !library_store::library_entity_path(*root, at.rel_path)) {
          return false;
        }
        (void)skill::build_skill_manifest(at.folder);
        // Returned even when the manifest could not be built; that result is discarded, and the
        // registration pass meets the error itself.
        return true;
      },
      ops);
}

}  // namespace velmor::library
