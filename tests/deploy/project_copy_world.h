// A library skill with a copy in one project, for the tests of push, pull and the divergence
// resolution: the copy is written from the library folder and recorded with the library's hash,
// and either side can then be edited, so every status of the copy can be set up.
#pragma once

#include <filesystem>
#include <string>

#include "deploy/deploy_world.h"
#include "records/deployment_record.h"

namespace velmor::testing {

// Which sides changed since the copy was deployed.
enum class Edited { None, Library, Copy, Both, BothAlike, CopyDeleted };

struct ProjectCopyWorld {
  // The skill "s1" at `rel_path`, deployed as row "d1" into `project`.
  explicit ProjectCopyWorld(const std::string& rel_path = "demo");

  // The project row as the deploy engine writes it, with the library's content hash.
  records::DeploymentRecord project_row(const std::string& id, const std::string& skill_id,
                                        const std::filesystem::path& target);
  // Makes the edits: the library's SKILL.md and the copy's get different new texts (the same one
  // with BothAlike); the copy also gains a file of its own.
  void edit(Edited edited);
  std::filesystem::path folder() const { return w.skill_folder(rel_path); }
  std::string stored_hash();
  std::string deployed_hash() { return w.row("d1")->deployed_hash; }

  DeployWorld w;
  std::string rel_path;
  std::filesystem::path project = w.projects / "app";
  std::filesystem::path copy;
};

}  // namespace velmor::testing
