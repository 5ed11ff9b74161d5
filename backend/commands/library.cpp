// Handlers of the library commands.
#include "commands/library.h"

#include <tuple>
#include <vector>

#include "agents/detection_context.h"
#include "commands/deploy_states.h"
#include "deploy/library_entity_removal.h"
#include "library/copy_to_agents.h"
#include "records/json.h"

namespace velmor::commands {
namespace {

using records::field;
using records::read_args;

struct LibrarySkillArgs {
  std::string library_skill_id;
  static constexpr auto arg_fields() {
    return std::tuple{field("librarySkillId", &LibrarySkillArgs::library_skill_id)};
  }
};

struct CopyToAgentsArgs {
  std::string source_path;
  std::vector<std::string> agent_instance_ids;
  static constexpr auto arg_fields() {
    return std::tuple{field("sourcePath", &CopyToAgentsArgs::source_path),
                      field("agentInstanceIds", &CopyToAgentsArgs::agent_instance_ids)};
  }
};

}  // namespace

Result<std::string> remove_from_library(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<LibrarySkillArgs>(args);
  if (!a) return fail(a.error());
  auto removed = with_deploy_env(app, args, [&](deploy::DeployEnv& env) {
    return deploy::remove_library_entity_journaled(env, a->library_skill_id);
  });
  if (!removed) return fail(removed.error());
  return null_result();
}

Result<std::string> copy_skill_to_agents(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<CopyToAgentsArgs>(args);
  if (!a) return fail(a.error());
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  auto copied = library::copy_skill_to_agents(a->source_path, a->agent_instance_ids, detection);
  if (!copied) return fail(copied.error());
  return records::to_json(*copied);
}

}  // namespace velmor::commands
