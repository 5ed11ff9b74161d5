// Handlers of the library commands.
#include "commands/library.h"

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "agents/detection_context.h"
#include "commands/deploy_states.h"
#include "deploy/library_entity_removal.h"
#include "library/display_metadata.h"
#include "library/ingest.h"
#include "library/library_states.h"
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

struct DisplayMetadataArgs {
  std::string library_skill_id;
  std::optional<std::string> display_name;
  std::optional<std::string> display_description;
  std::optional<std::string> display_version;
  std::optional<std::vector<std::string>> tags;
  static constexpr auto arg_fields() {
    using A = DisplayMetadataArgs;
    return std::tuple{field("librarySkillId", &A::library_skill_id),
                      field("displayName", &A::display_name),
                      field("displayDescription", &A::display_description),
                      field("displayVersion", &A::display_version), field("tags", &A::tags)};
  }
};

struct IngestArgs {
  std::vector<std::string> paths;
  std::optional<std::map<std::string, std::string>> project_roots;
  std::optional<records::IngestOverrides> overrides;
  std::string workspace_id;
  static constexpr auto arg_fields() {
    return std::tuple{field("paths", &IngestArgs::paths),
                      field("projectRoots", &IngestArgs::project_roots),
                      field("overrides", &IngestArgs::overrides),
                      field("workspaceId", &IngestArgs::workspace_id)};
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

Result<std::string> set_library_skill_display_metadata(AppHandle& app,
                                                       const records::CommandArgs& args) {
  auto a = read_args<DisplayMetadataArgs>(args);
  if (!a) return fail(a.error());
  const library::DisplayMetadataChange change{std::move(a->display_name),
                                              std::move(a->display_description),
                                              std::move(a->display_version), std::move(a->tags)};
  auto set = with_database(app, args, [&](db::Connection& connection) {
    return library::set_display_metadata(connection, a->library_skill_id, change);
  });
  if (!set) return fail(set.error());
  return null_result();
}

Result<std::string> ingest_skill_into_library(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<IngestArgs>(args);
  if (!a) return fail(a.error());
  const library::IngestRequest request{
      std::move(a->paths),
      std::move(a->project_roots).value_or(std::map<std::string, std::string>{}),
      std::move(a->overrides).value_or(records::IngestOverrides{}), std::move(a->workspace_id)};
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  const auto detection = agents::DetectionContext::for_process(app.platform().paths->home_dir());
  auto result = with_database(app, args, [&](db::Connection& connection) {
    library::IngestEnv env{connection, (*root)->root};
    return library::ingest_skill_folders_journaled(env, detection, request);
  });
  if (!result) return fail(result.error());
  return records::to_json(*result);
}

}  // namespace velmor::commands
