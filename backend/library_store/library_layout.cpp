// Library paths and rel path checks.
#include "library_store/library_layout.h"

#include <fmt/format.h>

#include <system_error>

#include "base/control_chars.h"
#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/resolve_path.h"
#include "library_store/messages.h"

namespace velmor::library_store {

namespace stdfs = std::filesystem;

// Builds the library's paths and refuses texts that would lead out of it. The private folders
// beside the root come from library_private_parent, while the space and claims folders lie inside
// the root. Rel paths are split at "/" and each piece goes through check_path_segment before it is
// joined. The same check guards workspace ids and slugs, so a path that space_rel_path returns is
// one library_entity_path accepts.
stdfs::path default_library_root(const stdfs::path& app_data_dir,
                                 const std::optional<stdfs::path>& profile_dir) {
  if (profile_dir) return *profile_dir / ".agents" / "skills";
  return app_data_dir / "skills";
}

stdfs::path library_private_parent(const stdfs::path& root) {
  auto parent = path_parent(root);
  // A root with no parent keeps its private folders inside itself. An empty parent (a relative,
  // one-name root) is treated the same, so nothing lands in the process's working folder.
  if (!parent || parent->empty()) return root;
  return *parent;
}

stdfs::path library_backups_dir(const stdfs::path& root) {
  return library_private_parent(root) / kBackupsDirName;
}

stdfs::path library_staging_dir(const stdfs::path& root) {
  return library_private_parent(root) / kStagingDirName;
}

stdfs::path library_spaces_dir(const stdfs::path& root) { return root / kSpacesDirName; }

stdfs::path library_claims_dir(const stdfs::path& root) {
  return root / kIndexDirName / kClaimsDirName;
}

bool check_path_segment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  // A colon is refused along with both kinds of slash, so a drive-like piece such as "C:" fails
  // too.
  if (segment.find_first_of("/\\:") != std::string_view::npos) return false;
  return !has_control_character(segment);
}

// Joins one checked segment at a time. For ".spaces/w1/foo" the segments are ".spaces", "w1" and
// "foo". "/a", "a//b" and "a/" each yield an empty segment and are refused; a leading slash
// therefore never reaches the join, where an absolute path would replace the root.
Result<stdfs::path> library_entity_path(const stdfs::path& root, std::string_view rel_path) {
  if (rel_path.empty()) return fail(std::string(msg::kRelPathEmpty));
  stdfs::path out = root;
  size_t start = 0;
  while (true) {
    const size_t slash = rel_path.find('/', start);
    const std::string_view segment = rel_path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!check_path_segment(segment)) {
      return fail(fmt::format(msg::kBadRelPath, echoed_input(rel_path)));
    }
    out /= segment;
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

Result<void> check_workspace_id(std::string_view workspace_id) {
  // The dot rule is stricter than for slugs: ".team" is refused here but would pass as a slug.
  if (workspace_id.starts_with('.') || !check_path_segment(workspace_id)) {
    return fail(fmt::format(msg::kBadWorkspaceId, echoed_input(workspace_id)));
  }
  return {};
}

Result<std::string> space_rel_path(std::string_view workspace_id, std::string_view slug) {
  if (auto checked = check_workspace_id(workspace_id); !checked) return fail(checked.error());
  if (!check_path_segment(slug)) return fail(fmt::format(msg::kBadSlug, echoed_input(slug)));
  return fmt::format("{}/{}/{}", kSpacesDirName, workspace_id, slug);
}

Result<stdfs::path> prepare_snapshot_path(const stdfs::path& path, std::string_view name) {
  const stdfs::path folder = library_private_parent(path) / kSnapshotsDirName;
  std::error_code error;
  // A folder that already exists is no error, so repeated calls succeed.
  stdfs::create_directories(folder, error);
  if (error) {
    return fail(fmt::format(msg::kSnapshotDirFailed, path_text(folder), io_error_text(error)));
  }
  return folder / name;
}

bool link_points_into_spaces(const stdfs::path& canonical_root, const stdfs::path& link) {
  auto target = read_link_target(link);
  if (!target) return false;
  // A relative target counts from the folder holding the link, not from the process's working
  // folder.
  if (!target->native().starts_with('/')) {
    const auto parent = path_parent(link);
    if (!parent) return false;
    target = *parent / *target;
  }
  // Resolving first removes ".." and further links, which a comparison of the raw target text
  // would miss.
  const auto canonical = resolve_path(*target);
  if (!canonical) return false;
  return path_starts_with(*canonical, library_spaces_dir(canonical_root));
}

}  // namespace velmor::library_store
