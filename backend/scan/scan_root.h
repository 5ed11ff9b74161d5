// Scanning one folder for skills: an agent tool's skill folder or a project folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/scan_records.h"
#include "scan/walk_scope.h"

namespace velmor::scan {

struct RootScan {
  std::vector<records::ScannedSkill> skills;
  std::vector<records::ScanIssue> issues;
};

// The foreign stores whose links an agent folder's walk follows: `.skills-manager/skills` in the
// profile folder when it canonicalises; otherwise none.
std::vector<ForeignStore> foreign_stores(const std::optional<std::filesystem::path>& home);

// Sorts stably by name, then path (bytewise).
void sort_by_name_then_path(std::vector<records::ScannedSkill>& skills);

// The skills below `root`, sorted by name then path, and the problems met. A present `tool_id`
// means an agent's skill folder ("tool_installed", links into `library_root` and into foreign
// stores followed); none means a project folder. A root that cannot be canonicalised yields one
// "unreadable_directory" issue (or "permission_denied") with the text passed in. A library root
// that cannot be canonicalised only stops library links from being followed. Never fails.
RootScan scan_root(const std::filesystem::path& root, const std::optional<std::string>& tool_id,
                   const std::optional<std::filesystem::path>& library_root,
                   const std::optional<std::filesystem::path>& home);

}  // namespace velmor::scan
