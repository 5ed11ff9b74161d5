// Helpers for the scan tests: skill folders, results as path lists, and running a scan as an
// unprivileged user so that permission problems show even when the tests run as root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/scan_records.h"

namespace velmor::testing {

// Writes `folder`/SKILL.md.
void write_skill(const std::filesystem::path& folder, std::string_view text = "# skill\n");

// The `path` of each skill, in result order.
std::vector<std::string> skill_paths(const std::vector<records::ScannedSkill>& skills);

// "code path" of each issue, in result order.
std::vector<std::string> issue_lines(const std::vector<records::ScanIssue>& issues);

// The birth time of `path` in milliseconds, when the file system keeps one.
std::optional<uint64_t> birth_millis(const std::filesystem::path& path);

// Runs `work` in a child process as user and group 65534 and returns what it returned. Every
// folder above `tree` must be searchable by that user; `tree` itself is made searchable.
std::string run_as_nobody(const std::filesystem::path& tree,
                          const std::function<std::string()>& work);

}  // namespace velmor::testing
