// Handlers of the cloud attribution commands.
#include "commands/cloud.h"

#include <optional>
#include <tuple>

#include "commands/arg_lists.h"
#include "commands/command.h"
#include "library/custom_icons.h"
#include "records/json.h"

namespace velmor::commands {
using records::read_args;

Result<std::string> apply_cloud_skill_icon_to_library(AppHandle& app,
                                                      const records::CommandArgs& args) {
  auto a = read_args<CloudIconArgs>(args);
  if (!a) return fail(a.error());
  auto applied = with_database(app, args, [&](db::Connection& connection) {
    return library::apply_cloud_icon(connection, a->owner_user_id, a->cloud_skill_id, a->icon,
                                     a->icon_blob_ref);
  });
  if (!applied) return fail(applied.error());
  return records::to_json(*applied);
}

}  // namespace velmor::commands
