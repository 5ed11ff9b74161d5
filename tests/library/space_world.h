// A library world for the space tests: skills with folders and rows, attributions, link and copy
// deployments into the agent folders, and the rows and trees the space operations change, read
// back as text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/library_fixture.h"
#include "library/space_env.h"

namespace velmor::library::testing {

inline constexpr std::string_view kSkillMd = "---\nname: Demo\ndescription: d\n---\nbody\n";

class SpaceWorld : public LibraryWorld {
 public:
  // The library root as the system resolves it (all paths the operations report are built on it).
  std::filesystem::path real_root() const;
  // `text` with every "{root}" replaced by the text of real_root().
  std::string rooted(std::string_view text) const;
  SpaceEnv env(platform::FileOps& ops = platform::system_file_ops(),
               platform::LinkOps& links = platform::system_link_ops());

  // A skill folder at `rel_path` with its row (the slug is the last segment); returns its id.
  std::string add_skill(std::string_view rel_path, std::string_view skill_md = kSkillMd,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
  void attribute(std::string_view skill_id, std::string_view owner, std::string_view workspace);
  // A link at `target` to the skill's folder, with its deployment row; returns the row's id.
  std::string link_deployment(std::string_view skill_id, const std::filesystem::path& target);
  // A copy of the skill's folder at `target`, with its deployment row; returns the row's id.
  std::string copy_deployment(std::string_view skill_id, const std::filesystem::path& target);

  std::string rel_path_of(std::string_view skill_id);
  // "mode|fallback_reason|health_status" of one deployment row.
  std::string deployment_state(std::string_view deployment_id);
  // The rows of every working table, for "nothing changed" checks.
  std::vector<std::string> all_rows();
  // Sets a trigger that makes every `action` ("INSERT" or "UPDATE") on `table` fail.
  void refuse(std::string_view action, std::string_view table);

 private:
  int deployments_ = 0;
};

class SpaceTest : public ::testing::Test, public SpaceWorld {};

}  // namespace velmor::library::testing
