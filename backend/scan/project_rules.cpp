// Project folder rules.
#include "scan/project_rules.h"

#include <algorithm>

#include "agents/registry.h"
#include "base/path_compare.h"
#include "base/utf8.h"

namespace velmor::scan {
namespace {

// Splits paths into components and judges project folders by whole component names, never by
// substrings. The tool inference first cuts the root off the folder's path, so a name in or above
// the root cannot decide the result. The component lists are views into the caller's path text,
// which must outlive them.
constexpr std::string_view kSkipNames[] = {".git",   "dist",        "build",       "target",
                                           "output", ".pnpm-store", "node_modules"};

bool is_utf8(std::string_view text) { return lossy_utf8(text) == text; }

// The named components of a path ("." and empty parts dropped).
std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The bound includes path.size() so that the last part is handled when no "/" follows it.
  // "/a/./b" splits into "", "a", "." and "b", of which "a" and "b" are kept; ".." would be kept
  // too.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

}  // namespace

const std::span<const std::string_view> PROJECT_SKIP_NAMES{kSkipNames};

bool is_project_skip_name(std::string_view name) {
  return std::find(PROJECT_SKIP_NAMES.begin(), PROJECT_SKIP_NAMES.end(), name) !=
         PROJECT_SKIP_NAMES.end();
}

std::vector<std::string_view> components_below(std::string_view path, std::string_view root) {
  std::vector<std::string_view> parts = split_components(path);
  if (!path_starts_with(path, root)) return parts;
  // Both are component-equal up to the root's length; drop as many components as the root has.
  const size_t root_parts = split_components(root).size();
  // For "/home/u/app/.cursor/skills" below "/home/u/app", three components go and ".cursor" and
  // "skills" remain.
  parts.erase(parts.begin(), parts.begin() + static_cast<long>(std::min(root_parts, parts.size())));
  return parts;
}

std::string infer_project_tool_type(std::string_view dir, std::string_view root) {
  std::vector<std::string_view> parts = components_below(dir, root);
  std::erase_if(parts, [](std::string_view part) { return !is_utf8(part); });
  const auto has = [&parts](std::string_view name) {
    return std::find(parts.begin(), parts.end(), name) != parts.end();
  };
  // Tested before the table, so ".cursor" wins even when another tool's home folder is also in the
  // path.
  if (has(".cursor")) return "cursor";
  for (const agents::AgentToolSpec& tool : agents::AGENT_TOOL_SPECS) {
    for (std::string_view home_dir : tool.home_dirs) {
      if (has(home_dir)) return std::string(tool.id);
    }
  }
  return "project";
}

}  // namespace velmor::scan
