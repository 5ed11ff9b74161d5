// Stored-text parsers, argument readers and debug texts of the enumerations.
#include "records/enums.h"

#include <fmt/format.h>

#include "records/arg_reader.h"
#include "records/messages.h"

namespace velmor::records {
// Turns stored texts and command arguments into enumeration values. The parse functions look the
// text up in the enumeration's kTexts table and put the unmatched text into a message of their
// own, while the argument readers leave both reading and failure texts to read_arg.
Result<DeploymentScope> parse_deployment_scope(std::string_view text) {
  if (const auto value = enum_from_text<DeploymentScope>(text)) return *value;
  return fail(fmt::format(msg::kUnknownDeploymentScope, text));
}

Result<DeploymentMode> parse_deployment_mode(std::string_view text) {
  if (const auto value = enum_from_text<DeploymentMode>(text)) return *value;
  return fail(fmt::format(msg::kUnknownDeploymentMode, text));
}

// The position in kTexts becomes the value: "link_broken" is entry 4 and so gives LinkBroken.
// Table and enumeration must therefore keep the same order.
Result<DeploymentHealth> parse_health_status(std::string_view text) {
  if (const auto value = enum_from_text<DeploymentHealth>(text)) return *value;
  return fail(fmt::format(msg::kUnknownHealthStatus, text));
}

Result<IconSource> parse_icon_source(std::string_view text) {
  if (const auto value = enum_from_text<IconSource>(text)) return *value;
  return fail(fmt::format(msg::kUnknownIconSource, text));
}

Result<CloudWorkspaceType> parse_workspace_type(std::string_view text) {
  if (const auto value = enum_from_text<CloudWorkspaceType>(text)) return *value;
  return fail(fmt::format(msg::kUnknownWorkspaceType, text));
}

Result<DeploymentMode> deployment_mode_from_arg(const CommandArgs& args, std::string_view key) {
  return read_arg<DeploymentMode>(args, key);
}

Result<CloudWorkspaceType> cloud_workspace_type_from_arg(const CommandArgs& args,
                                                         std::string_view key) {
  return read_arg<CloudWorkspaceType>(args, key);
}

Result<LinkReplacedAction> link_replaced_action_from_arg(const CommandArgs& args,
                                                         std::string_view key) {
  return read_arg<LinkReplacedAction>(args, key);
}

// These capitalised names differ from the stored "copy" and "symlink", so parse_deployment_mode
// refuses them. A value other than Copy yields "Symlink", which a newly added mode would also get.
std::string_view deployment_mode_debug_text(DeploymentMode mode) {
  return mode == DeploymentMode::Copy ? "Copy" : "Symlink";
}

}  // namespace velmor::records
