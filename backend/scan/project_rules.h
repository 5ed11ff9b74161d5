// What the scan does differently in the user's project folders: folders it never walks, and
// which agent tool a skill found there belongs to.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::scan {

// Folder names a project walk skips (exact, case-sensitive): ".git", "dist", "build", "target",
// "output", ".pnpm-store", "node_modules".
extern const std::span<const std::string_view> PROJECT_SKIP_NAMES;

bool is_project_skip_name(std::string_view name);

// The components of `path` below `root` (all of `path` when it is not below), without the root
// component; both are plain "/"-separated texts.
std::vector<std::string_view> components_below(std::string_view path, std::string_view root);

// The tool of a project skill in `dir` below the project `root`: "cursor" when a component is
// ".cursor"; else the id of the first table row (rows and their home folders in order) whose home
// folder name equals a component; else "project". Components that are not UTF-8 never match.
std::string infer_project_tool_type(std::string_view dir, std::string_view root);

}  // namespace velmor::scan
