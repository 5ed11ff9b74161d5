// place_into_library and ensure_staging_dirs.
#include "library_store/library_place.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/uuid.h"
#include "fs/folder_replace.h"
#include "fs/make_dirs.h"
#include "fs/manifest_tree_write.h"
#include "fs/remove_path.h"
#include "library_store/library_layout.h"
#include "library_store/messages.h"

namespace velmor::library_store {

namespace stdfs = std::filesystem;

// Puts skill content on disk in two ways, for a new rel path and for one being replaced.
// place_into_library creates and resolves the root, copies the manifest's files into a staged
// folder and renames that to the destination. ensure_staging_dirs prepares the two private folders
// and leaves the copy and swap to replace_dir_staged. The first works under the canonical root,
// the second under the root as given.
Result<stdfs::path> place_into_library(const stdfs::path& root, std::string_view rel_path,
                                       const records::SkillManifest& manifest,
                                       const fs::TreeContents& contents, platform::FileOps& ops,
                                       const fs::ReusableFiles* reuse) {
  if (auto made = fs::make_dirs(root, ops); !made) {
    return fail(
        fmt::format(msg::kCreateLibraryDirFailed, path_text(root), io_error_text(made.error())));
  }
  // The root is created before this step because a missing path cannot be resolved.
  const auto canonical_root = ops.canonical(root);
  if (!canonical_root) {
    return fail(fmt::format(msg::kResolveLibraryDirFailed, io_error_text(canonical_root.error())));
  }
  auto destination = library_entity_path(*canonical_root, rel_path);
  if (!destination) return fail(destination.error());
  // Only the parent is made: for ".spaces/w1/foo" that is ".spaces/w1". Creating "foo" as well
  // would make the final rename refuse it.
  if (const auto parent = path_parent(*destination)) {
    if (auto made = fs::make_dirs(*parent, ops); !made) {
      return fail(fmt::format(msg::kCreatePlacementDirFailed, path_text(*parent),
                              io_error_text(made.error())));
    }
  }
  // lstat also sees a link whose target is gone. This early test spares a useless copy; the rename
  // below still decides.
  if (ops.lstat(*destination)) {
    return fail(fmt::format(msg::kLibraryDirExists, path_text(*destination)));
  }
  const stdfs::path staging = library_staging_dir(*canonical_root);
  if (auto made = fs::make_dirs(staging, ops); !made) {
    return fail(
        fmt::format(msg::kCreateStagingDirFailed, path_text(staging), io_error_text(made.error())));
  }
  // A fresh name for each call keeps simultaneous placements from writing into the same staged
  // folder.
  const stdfs::path staged = staging / uuid_text();
  if (auto written = fs::copy_manifest_tree(staged, manifest.files, contents, ops, reuse);
      !written) {
    // A partly written copy is removed here; failing to remove it does not hide the copy error.
    fs::remove_path_best_effort(staged, ops);
    return fail(fmt::format(msg::kPlaceStagingFailed, written.error().text));
  }
  if (auto placed = ops.rename_noreplace(staged, *destination); !placed) {
    fs::remove_path_best_effort(staged, ops);
    return fail(fmt::format(msg::kPlaceRenameFailed, io_error_text(placed.error())));
  }
  return std::move(*destination);
}

Result<void> ensure_staging_dirs(const stdfs::path& root, std::string_view rel_path,
                                 const records::SkillManifest& manifest,
                                 const fs::TreeContents& contents, platform::FileOps& ops) {
  // The rel path is checked first, so a refused one creates no folders.
  const auto destination = library_entity_path(root, rel_path);
  if (!destination) return fail(destination.error());
  const stdfs::path staging = library_staging_dir(root);
  const stdfs::path backups = library_backups_dir(root);
  for (const stdfs::path& folder : {staging, backups}) {
    if (auto made = fs::make_dirs(folder, ops); !made) {
      return fail(fmt::format(msg::kCreatePrivateDirFailed, path_text(folder),
                              io_error_text(made.error())));
    }
  }
  return fs::replace_dir_staged(*destination, staging, backups, manifest.files, contents, ops);
}

}  // namespace velmor::library_store
