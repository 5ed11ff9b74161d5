// Files of an earlier version of a skill folder that a staged write can take over instead of
// writing them anew: most files of a skill stay as they were from one version to the next, and
// giving an unchanged file a second name costs nothing like writing its bytes again.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "records/manifest.h"

namespace velmor::fs {

// `reusable[i]` says that `folder` holds files[i] of the manifest being written with the same
// content and executable flag. Taking a file over gives it a second name (or copies it), so the
// earlier folder must be one that is deleted once the write is done, never one that is kept: both
// names would share the file's content.
struct ReusableFiles {
  std::filesystem::path folder;
  std::vector<bool> reusable;
};

// Marks each of `files` that `earlier` (the manifest of `folder`) lists under the same path with
// the same blob hash and executable flag. Touches no file.
ReusableFiles match_reusable_files(const std::filesystem::path& folder,
                                   std::span<const records::ManifestFile> earlier,
                                   std::span<const records::ManifestFile> files);

}  // namespace velmor::fs
