// Handlers of the library commands.
#include "commands/library.h"

#include <optional>
#include <string>
#include <tuple>

#include "commands/deploy_states.h"
#include "deploy/library_entity_removal.h"
#include "library/library_listing.h"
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

struct ListLibraryArgs {
  bool refresh_status = false;
  std::optional<std::string> owner_user_id;
  static constexpr auto arg_fields() {
    return std::tuple{field("refreshStatus", &ListLibraryArgs::refresh_status),
                      field("ownerUserId", &ListLibraryArgs::owner_user_id)};
  }
};

}  // namespace

Result<std::string> list_library_skills(AppHandle& app, const records::CommandArgs& args) {
  auto a = read_args<ListLibraryArgs>(args);
  if (!a) return fail(a.error());
  auto database = app.states().get<db::DatabaseState>("db", args.command());
  if (!database) return fail(database.error());
  auto root = app.states().get<LibraryRootState>("root", args.command());
  if (!root) return fail(root.error());
  auto suppression = app.states().get<watcher::WatcherSuppression>("suppression", args.command());
  if (!suppression) return fail(suppression.error());
  library::ListingEnv env{**database, (*root)->root, **suppression};
  auto items = library::list_library_entries(env, a->owner_user_id, a->refresh_status);
  if (!items) return fail(items.error());
  return records::to_json(*items);
}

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
