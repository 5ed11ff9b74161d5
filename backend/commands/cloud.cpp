// Handlers of the cloud attribution commands.
#include "commands/cloud.h"

#include <optional>
#include <tuple>

#include "commands/command.h"
#include "library/custom_icons.h"
#include "records/json.h"

namespace velmor::commands {
namespace {

using records::field;
using records::read_args;

struct CloudIconArgs {
  std::string owner_user_id;
  std::string cloud_skill_id;
  std::string icon;
  std::optional<std::string> icon_blob_ref;
  static constexpr auto arg_fields() {
    return std::tuple{field("ownerUserId", &CloudIconArgs::owner_user_id),
                      field("cloudSkillId", &CloudIconArgs::cloud_skill_id),
                      field("icon", &CloudIconArgs::icon),
                      field("iconBlobRef", &CloudIconArgs::icon_blob_ref)};
  }
};

}  // namespace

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
