// The walk over the library root that finds skill folders lying there without going through the
// program: breadth-first, folders of depth 0 to 4 listed (a folder found at depth 5 is still a
// candidate), entries in byte order of their names, links never followed, and names that are
// not UTF-8, begin with ".", or are "node_modules" or "__pycache__" skipped. A skill folder is
// never walked further. Reads only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "records/scan_records.h"

namespace velmor::library {

// Folders of a depth below this are listed.
inline constexpr size_t kRootListedDepth = 5;

struct RootSkillFolder {
  std::filesystem::path folder;  // below the resolved root
  std::string rel_path;          // "/"-separated names below the root
  std::string name;              // the folder's own name
};

// Handles one skill folder (a folder whose SKILL.md is a regular file, links followed); may add
// issues. Returns true when the folder counts toward the walk's limit.
using RootSkillVisitor =
    std::function<bool(const RootSkillFolder&, std::vector<records::ScanIssue>& issues)>;

// Walks `canonical_root` and calls `visit` for each skill folder until `limit` visits have
// counted; the folders still queued then are listed but none of their entries is examined.
// Issues, in the order met: "unreadable_directory" when the root cannot be listed,
// "unreadable_skill" for an entry whose own metadata cannot be read, and
// "shared_root_link_skipped" for a link directly in the root that does not lead into the root's
// `.spaces` folder.
std::vector<records::ScanIssue> walk_root_skill_folders(const std::filesystem::path& canonical_root,
                                                        size_t limit, const RootSkillVisitor& visit,
                                                        platform::FileOps& ops);

}  // namespace velmor::library
