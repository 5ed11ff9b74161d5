// What the skill walk carries along: the fixed scope of one scan root, and the link the walk is
// inside of when it followed one out of the root.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "records/scan_records.h"

namespace velmor::scan {

// Another skill manager's store whose links the scan follows out of an agent's skill folder.
struct ForeignStore {
  std::string name;    // ".skills-manager"
  std::string folder;  // canonical
};

// The store name of a link into the program's own library.
inline constexpr std::string_view kLibraryStoreName = "velmor-library";

// Set while the walk is inside a followed link.
struct LinkContext {
  std::string link_path;   // the link entry as walked
  std::string target;      // the canonical folder it resolves to
  std::string store_name;  // a ForeignStore's name, or kLibraryStoreName
};

// Fixed for one scan root.
struct WalkScope {
  std::string root;                    // canonical
  std::optional<std::string> tool_id;  // present: an agent's skill folder; absent: a project
  std::vector<ForeignStore> stores;
  std::optional<std::string> library_root;  // canonical; only agent folders follow into it
};

// What one scan root yields, and the canonical folders the walk has entered.
struct WalkOutput {
  std::vector<records::ScannedSkill> skills;
  std::vector<records::ScanIssue> issues;
  std::unordered_set<std::string> visited;
};

}  // namespace velmor::scan
