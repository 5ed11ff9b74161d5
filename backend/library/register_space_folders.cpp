// register_space_folders.
#include "library/register_space_folders.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/io_error.h"
#include "base/path_text.h"
#include "base/resolve_path.h"
#include "base/utf8.h"
#include "library/messages.h"
#include "library/record_from_folder.h"
#include "library_store/index_files.h"
#include "library_store/library_layout.h"
#include "platform/file_ops.h"
#include "records/rfc3339.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// Uses the non-throwing overload, so a missing path and an unreadable one both give nullopt and
// the caller can fall back instead of losing the whole pass.
std::optional<records::SystemNanoseconds> modified_time(const stdfs::path& path) {
  std::error_code error;
  const auto time = stdfs::last_write_time(path, error);
  if (error) return std::nullopt;
  // The epoch of file_clock is up to the implementation, so the time is converted to the system
  // clock before it is cut to nanoseconds and formatted.
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(
      std::chrono::file_clock::to_sys(time));
}

// The later of the folder's and its SKILL.md's modified times (links followed), else `fallback`.
std::string folder_modified_at(const stdfs::path& folder, const std::string& fallback) {
  const auto of_folder = modified_time(folder);
  const auto of_file = modified_time(folder / "SKILL.md");
  if (!of_folder && !of_file) return fallback;
  // When the folder has no time, the file must have one, since the case of neither has returned
  // above. With the folder at 10:00 and SKILL.md at 12:00 the answer is 12:00; on a tie the
  // folder's equal time is used.
  if (!of_folder || (of_file && *of_file > *of_folder)) return records::format_rfc3339(*of_file);
  return records::format_rfc3339(*of_folder);
}

bool is_skill_folder(platform::FileOps& ops, const stdfs::path& entry) {
  if (!ops.stat(entry)) return false;
  const auto skill_md = ops.stat(entry / "SKILL.md");
  return skill_md && skill_md->type == EntryType::RegularFile;
}

// Bundles what stays the same for one call of register_space_folders. It holds references and a
// view, so it must not outlive that call. A const SpacePass still lets the helpers append to
// `out`, because the reference is const and not the object behind it.
struct SpacePass {
  const stdfs::path& root;
  const std::set<std::string>& known;
  std::string_view owner_user_id;
  SpaceRegistration& out;
};

// The candidates of one listed space folder, in name order.
std::vector<SpaceFolderCandidate> space_candidates(const SpacePass& pass,
                                                  const std::string& workspace_id,
                                                  const stdfs::path& space,
                                                  std::vector<std::string> names) {
  platform::FileOps& ops = platform::system_file_ops();
  // Makes the order of candidates and errors independent of the order in which the folder was
  // listed.
  std::sort(names.begin(), names.end());
  std::vector<SpaceFolderCandidate> found;
  for (const std::string& name : names) {
    // A name that changes under lossy conversion is not valid UTF-8 and could not be stored as
    // text unaltered.
    if (lossy_utf8(name) != name || name.starts_with('.')) continue;
    const stdfs::path entry = space / name;
    if (!is_skill_folder(ops, entry)) continue;
    auto rel_path = library_store::space_rel_path(workspace_id, name);
    if (!rel_path) {
      // There is no rel path to report here, so the error carries the entry's full path; the build
      // error further down carries the rel path.
      pass.out.errors.push_back({rel_path.error().text, path_text(entry)});
      continue;
    }
    // Tested before the claim lookup and the record building, so a folder that already has a
    // record costs neither.
    if (pass.known.contains(*rel_path)) continue;
    // The claim is only attached to the candidate; a folder without one is still offered.
    auto claim = library_store::find_index_claim(pass.root, *rel_path, pass.owner_user_id);
    auto built = build_library_skill_record(entry, *rel_path, name);
    if (!built) {
      pass.out.errors.push_back({built.error().text, *rel_path});
      continue;
    }
    // Has to run before the record is moved out in the next statement, as it reads updated_at from
    // it for the case that neither time can be read.
    std::string modified_at = folder_modified_at(entry, built->record.updated_at);
    found.push_back({std::move(*rel_path), std::move(built->record), std::move(modified_at),
                     std::move(claim)});
  }
  return found;
}

// Adds either one workspace entry, one skipped id or one workspace error to `out`; errors of
// single folders may come on top of an entry. The workspace is taken by mutable reference because
// its cloud skills are moved out.
void register_workspace(const SpacePass& pass, records::CloudReclaimWorkspace& workspace) {
  // Tries the id with a fixed folder name, so that it is checked before it becomes part of a path
  // and before the disk is touched.
  if (auto checked = library_store::space_rel_path(workspace.workspace_id, "skill"); !checked) {
    pass.out.errors.push_back({checked.error().text, std::nullopt});
    return;
  }
  const stdfs::path space = library_store::library_spaces_dir(pass.root) / workspace.workspace_id;
  platform::FileOps& ops = platform::system_file_ops();
  // A space folder that cannot be looked up counts as absent and is no error. Only one that is
  // found but cannot be listed reaches the error below.
  if (!ops.stat(space)) {
    pass.out.skipped_workspaces.push_back(workspace.workspace_id);
    return;
  }
  auto names = ops.list_dir(space);
  if (!names) {
    pass.out.errors.push_back({fmt::format(msg::kSpaceDirUnreadable, path_text(space),
                                           io_error_text(names.error().error)),
                               std::nullopt});
    return;
  }
  SpaceRegistrationWorkspace registered;
  registered.workspace_id = workspace.workspace_id;
  registered.workspace_type = workspace.workspace_type;
  registered.folders = space_candidates(pass, workspace.workspace_id, space, std::move(*names));
  // Leaves the caller's skill list spent, so nothing after this may read workspace.skills.
  registered.cloud_skills_by_slug = index_cloud_skills_by_slug(std::move(workspace.skills));
  pass.out.workspaces.push_back(std::move(registered));
}

}  // namespace

std::map<std::string, records::CloudReclaimSkill> index_cloud_skills_by_slug(
    std::vector<records::CloudReclaimSkill> skills) {
  std::map<std::string, records::CloudReclaimSkill> by_slug;
  for (records::CloudReclaimSkill& skill : skills) {
    // The key gets its own copy of the slug, since the skill that holds the original is moved into
    // the map in the same call.
    std::string slug = skill.slug;
    by_slug.insert_or_assign(std::move(slug), std::move(skill));
  }
  return by_slug;
}

Result<SpaceRegistration> register_space_folders(const stdfs::path& library_root,
                                                 std::vector<records::CloudReclaimWorkspace> workspaces,
                                                 const std::set<std::string>& known,
                                                 std::string_view owner_user_id) {
  const auto root = resolve_path(library_root);
  if (!root) return fail(fmt::format(msg::kLibraryRootUnavailable, io_error_text(root.error())));
  // Stable, so entries with equal ids keep the order they were given in. They are not merged: each
  // gets its own pass.
  std::stable_sort(workspaces.begin(), workspaces.end(),
                   [](const records::CloudReclaimWorkspace& a, const records::CloudReclaimWorkspace& b) {
                     return a.workspace_id < b.workspace_id;
                   });
  SpaceRegistration out;
  // Refers to the resolved root and to `out`, both of which live until the loop is done. A
  // workspace that fails only adds to `out.errors`, and the loop goes on with the next.
  const SpacePass pass{*root, known, owner_user_id, out};
  for (records::CloudReclaimWorkspace& workspace : workspaces) register_workspace(pass, workspace);
  return out;
}

}  // namespace velmor::library
