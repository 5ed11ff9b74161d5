// What the project copy commands (push, pull and the divergence resolution) share: finding a
// library skill's copy in one project, the copy's content hash, and the result they answer. How a
// copy stands against the library is copy_status_from_hashes (copy_status.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "db/connection.h"
#include "records/deployment_outcomes.h"
#include "records/deployment_record.h"
#include "records/library_skill_record.h"

namespace velmor::deploy {

// A project copy as found: the library skill, its library folder, the deployment row and the copy
// folder (the row's target path).
struct ProjectCopy {
  records::LibrarySkillRecord skill;
  std::filesystem::path library_folder;
  records::DeploymentRecord deployment;
  std::filesystem::path copy_folder;
};

enum class LibraryRowRefresh { Keep, Refresh };

// Finds the copy of `library_skill_id` in `project_root`: the skill (with Refresh, its row first
// brought up to date with its library folder), its library folder, and the oldest project row of
// the skill whose project root is `project_root` as text, trailing "/" aside (a root written
// otherwise, through a link or with "..", is another root). Failures, in this order, each changing
// nothing but a refreshed row: the database's text, "库记录不存在", the refresh's texts, "rel_path
// 为空" or "非法 rel_path: {}", "该技能尚未关联到该项目". Requires: DB lock held.
Result<ProjectCopy> find_project_copy(db::Connection& connection,
                                      const std::filesystem::path& library_root,
                                      std::string_view library_skill_id,
                                      std::string_view project_root, LibraryRowRefresh refresh);

// The content hash of `folder`, or its manifest's failure: a folder that is gone, is no folder or
// holds a file that cannot be read.
Result<std::string> folder_content_hash(const std::filesystem::path& folder);

// The copy hash of the status rule: none when the copy's manifest cannot be built.
std::optional<std::string> project_copy_hash(const std::filesystem::path& copy_folder);

// What every successful project copy command answers: the row's id and stored target path, with
// status "ok".
records::ProjectDeploymentResult project_copy_result(const records::DeploymentRecord& deployment);

}  // namespace velmor::deploy
