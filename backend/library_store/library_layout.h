// Where the skill library lies on disk: the root, the folder of each library skill, the private
// folders beside the root, the checks that keep a rel path inside the root, and whether a link
// points into the space folders. Everything here is a path computation except
// prepare_snapshot_path (creates a folder) and link_points_into_spaces (reads a link). No state;
// safe on any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::library_store {

inline constexpr std::string_view kSpacesDirName = ".spaces";
inline constexpr std::string_view kIndexDirName = ".velmor-index";
inline constexpr std::string_view kClaimsDirName = "claims";
inline constexpr std::string_view kBackupsDirName = ".velmor-backups";
inline constexpr std::string_view kStagingDirName = ".velmor-staging";
inline constexpr std::string_view kSnapshotsDirName = ".velmor-snapshots";

// `.agents/skills` in the profile folder, or `skills` in the application data folder when the
// profile folder is unknown. Never fails; creates nothing.
std::filesystem::path default_library_root(const std::filesystem::path& app_data_dir,
                                           const std::optional<std::filesystem::path>& profile_dir);

// The folder that holds the private folders: the root's parent, or the root itself when it has
// none (the filesystem root).
std::filesystem::path library_private_parent(const std::filesystem::path& root);
// `.velmor-backups` beside the root. Creates nothing.
std::filesystem::path library_backups_dir(const std::filesystem::path& root);
// `.velmor-staging` beside the root. Creates nothing.
std::filesystem::path library_staging_dir(const std::filesystem::path& root);
// `.spaces` inside the root.
std::filesystem::path library_spaces_dir(const std::filesystem::path& root);
// `.velmor-index/claims` inside the root.
std::filesystem::path library_claims_dir(const std::filesystem::path& root);

// A rel path segment is refused when it is empty, "." or "..", or holds a slash, a backslash, a
// colon or a control character. Nothing else is checked. (A slash can only reach here inside a
// workspace id or slug: it would turn one segment into several folders.)
bool check_path_segment(std::string_view segment);

// The folder of the library skill at `rel_path` ("/"-separated) under `root`, as passed (not
// canonicalised). Fails with "rel_path 为空" or "非法 rel_path: {}" (the whole rel path).
Result<std::filesystem::path> library_entity_path(const std::filesystem::path& root,
                                                  std::string_view rel_path);

// Fails with "非法 workspace_id: {}" when `workspace_id` cannot name a folder of `.spaces`: a
// path segment check_path_segment refuses, or one beginning with ".".
Result<void> check_workspace_id(std::string_view workspace_id);

// ".spaces/{workspace_id}/{slug}". Fails with "非法 workspace_id: {}" (also for an id beginning
// with "." or holding a "/") or "非法 slug: {}" (also for a slug holding a "/").
Result<std::string> space_rel_path(std::string_view workspace_id, std::string_view slug);

// Creates `.velmor-snapshots` beside `path` (callers pass the library root) and returns the path
// of the entry `name` in it, which is not created. Fails with "无法创建快照目录 {}: {}".
Result<std::filesystem::path> prepare_snapshot_path(const std::filesystem::path& path,
                                                    std::string_view name);

// True when `link` is a link whose target, made canonical, lies in `canonical_root`/.spaces.
// Every failure (not a link, broken link) answers false.
bool link_points_into_spaces(const std::filesystem::path& canonical_root,
                             const std::filesystem::path& link);

}  // namespace velmor::library_store
