// Every enumeration of the program with its value texts, in value order. The texts are what JSON
// and the database hold; they are compared byte for byte.
#pragma once

#include <array>
#include <string_view>

#include "base/result.h"
#include "records/enum_text.h"

namespace velmor::records {

class CommandArgs;

enum class DeploymentScope { AgentGlobal, Project };
enum class DeploymentMode { Copy, Symlink };
enum class DeploymentHealth {
  Ok,
  Behind,
  LocallyModified,
  Diverged,
  LinkBroken,
  LinkReplaced,
  TargetMissing
};
enum class IconSource { Author, AutoSystem, Custom };
enum class CloudWorkspaceType { Personal, Team, Creator };
enum class LinkReplacedAction { KeepTarget, UseLibrary, KeepBoth };
enum class ClaimAction { Associate, Defer };
enum class ActionState { Idle, CanUpload, CanUpdate, Conflict };
enum class ListingSyncState { NotUploaded, Synced, Stale };
enum class LibrarySkillSource { Local, Personal, Team };
enum class ScannedSkillSource { ToolInstalled, Project };
enum class ScanSourceKind { Project };

template <>
struct EnumTexts<DeploymentScope> {
  static constexpr std::array<std::string_view, 2> kTexts{"agent_global", "project"};
};
template <>
struct EnumTexts<DeploymentMode> {
  static constexpr std::array<std::string_view, 2> kTexts{"copy", "symlink"};
};
template <>
struct EnumTexts<DeploymentHealth> {
  static constexpr std::array<std::string_view, 7> kTexts{
      "ok",          "behind",        "locally_modified", "diverged",
      "link_broken", "link_replaced", "target_missing"};
};
template <>
struct EnumTexts<IconSource> {
  static constexpr std::array<std::string_view, 3> kTexts{"author", "auto_system", "custom"};
};
template <>
struct EnumTexts<CloudWorkspaceType> {
  static constexpr std::array<std::string_view, 3> kTexts{"personal", "team", "creator"};
};
template <>
struct EnumTexts<LinkReplacedAction> {
  static constexpr std::array<std::string_view, 3> kTexts{"keep_target", "use_library",
                                                          "keep_both"};
};
template <>
struct EnumTexts<ClaimAction> {
  static constexpr std::array<std::string_view, 2> kTexts{"associate", "defer"};
};
template <>
struct EnumTexts<ActionState> {
  static constexpr std::array<std::string_view, 4> kTexts{"idle", "can_upload", "can_update",
                                                          "conflict"};
};
template <>
struct EnumTexts<ListingSyncState> {
  static constexpr std::array<std::string_view, 3> kTexts{"not_uploaded", "synced", "stale"};
};
template <>
struct EnumTexts<LibrarySkillSource> {
  static constexpr std::array<std::string_view, 3> kTexts{"local", "personal", "team"};
};
template <>
struct EnumTexts<ScannedSkillSource> {
  static constexpr std::array<std::string_view, 2> kTexts{"tool_installed", "project"};
};
template <>
struct EnumTexts<ScanSourceKind> {
  static constexpr std::array<std::string_view, 1> kTexts{"project"};
};

// Parsers of the texts stored in database columns. Each fails with its own message carrying the
// stored text ("未知部署范围: {}", "未知部署模式: {}", "未知部署状态: {}", "未知图标来源: {}",
// "未知工作区类型: {}").
Result<DeploymentScope> parse_deployment_scope(std::string_view text);
Result<DeploymentMode> parse_deployment_mode(std::string_view text);
Result<DeploymentHealth> parse_health_status(std::string_view text);
Result<IconSource> parse_icon_source(std::string_view text);
Result<CloudWorkspaceType> parse_workspace_type(std::string_view text);

// The readers of the three enumeration arguments (argument failure texts as in arg_reader.h).
Result<DeploymentMode> deployment_mode_from_arg(const CommandArgs& args, std::string_view key);
Result<CloudWorkspaceType> cloud_workspace_type_from_arg(const CommandArgs& args,
                                                         std::string_view key);
Result<LinkReplacedAction> link_replaced_action_from_arg(const CommandArgs& args,
                                                         std::string_view key);

// "Copy" or "Symlink": the value names used only in the audit metadata of an adopted link.
std::string_view deployment_mode_debug_text(DeploymentMode mode);

}  // namespace velmor::records
