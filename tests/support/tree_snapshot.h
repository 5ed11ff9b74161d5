// What a folder tree holds, read without following links, as a map a test can compare before
// and after an operation: every entry by its path relative to the root.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmor::testing {

// "dir" for a folder, "file <mode> <content>" for a regular file (mode in octal, 4 digits),
// "link <stored target>" for a link, "other" for anything else. The root itself is "" and is
// left out when it does not exist (the map is then empty).
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot snapshot_tree(const std::filesystem::path& root);

// The names in `folder` (not recursive) that begin with `prefix`; empty when the folder is
// missing.
std::vector<std::string> names_with_prefix(const std::filesystem::path& folder,
                                           const std::string& prefix);

}  // namespace velmor::testing
