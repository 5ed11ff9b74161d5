// Handlers of the library commands.
#include "commands/library.h"

#include <tuple>

#include "commands/deploy_states.h"
#include "deploy/library_entity_removal.h"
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

}  // namespace velmor::commands
