// The argument lists of the command handlers in this folder, read with records::read_args. They
// live here, not in the handlers' files, so the argument-reader fuzz target reads exactly these:
// a new command adds its list here and to that target's read_every_list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "records/enums.h"
#include "records/ingest_overrides.h"
#include "records/record_fields.h"
#include "records/scan_records.h"

namespace velmor::commands {

// Describes which JSON names a command's arguments carry and which member each one fills. A struct
// holds the values, and its static arg_fields() returns a tuple pairing each name with a member
// pointer; records::read_args works from that list, and the handler then uses the filled struct. A
// plain member is a required argument, while a std::optional one may be absent or null. The
// strings are the contract with the callers: a member can be renamed within the code, but a
// changed string no longer matches what is sent.
struct PathArgs {
  std::string path;
  static constexpr auto arg_fields() { return std::tuple{records::field("path", &PathArgs::path)}; }
};

// Differs from PathArgs in the JSON name as well as the type, `paths` against `path`, so a call
// written for one does not fit the other.
struct PathsArgs {
  std::vector<std::string> paths;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("paths", &PathsArgs::paths)};
  }
};

struct EndpointArgs {
  std::string endpoint;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("endpoint", &EndpointArgs::endpoint)};
  }
};

// Shared by the download and the install commands, so both name the version they mean in the same
// way.
struct VersionedEndpointArgs {
  std::string endpoint;
  std::string expected_version;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("endpoint", &VersionedEndpointArgs::endpoint),
                      records::field("expectedVersion", &VersionedEndpointArgs::expected_version)};
  }
};

// Both texts are required and are held here as received, before any cleaning for display.
struct NotificationArgs {
  std::string title;
  std::string message;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("title", &NotificationArgs::title),
                      records::field("message", &NotificationArgs::message)};
  }
};

struct ExportArgs {
  std::string path;
  // One element per byte, so an element can hold 0 to 255 and a file of three bytes is a vector of
  // three.
  std::vector<std::uint8_t> bytes;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("path", &ExportArgs::path),
                      records::field("bytes", &ExportArgs::bytes)};
  }
};

struct ScanStateArgs {
  // A std::map keeps one number per key and iterates in key order, so the order in which the
  // entries were sent is not preserved.
  std::map<std::string, int64_t> first_seen;
  std::vector<std::string> last_scan_paths;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("firstSeen", &ScanStateArgs::first_seen),
                      records::field("lastScanPaths", &ScanStateArgs::last_scan_paths)};
  }
};

// Root and relative path stay separate fields, so the handler still knows which part is the root;
// nothing is joined here.
struct SkillFileArgs {
  std::string root_path;
  std::string relative_path;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("rootPath", &SkillFileArgs::root_path),
                      records::field("relativePath", &SkillFileArgs::relative_path)};
  }
};

struct TokenArgs {
  std::string token;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("token", &TokenArgs::token)};
  }
};

struct CloudIconArgs {
  std::string owner_user_id;
  std::string cloud_skill_id;
  std::string icon;
  // Optional, unlike `icon`: a call may name an icon without a blob reference, and this is then
  // nullopt.
  std::optional<std::string> icon_blob_ref;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("ownerUserId", &CloudIconArgs::owner_user_id),
                      records::field("cloudSkillId", &CloudIconArgs::cloud_skill_id),
                      records::field("icon", &CloudIconArgs::icon),
                      records::field("iconBlobRef", &CloudIconArgs::icon_blob_ref)};
  }
};

struct ClaimCompletionArgs {
  std::string owner_user_id;
  std::string library_skill_id;
  std::string cloud_skill_id;
  std::string cloud_version_id;
  std::string manifest_content_hash;
  std::string workspace_id;
  // The initializer only gives the enum a defined value before reading. The argument is still
  // required, because the member is not a std::optional.
  records::CloudWorkspaceType workspace_type = records::CloudWorkspaceType::Personal;
  static constexpr auto arg_fields() {
    using A = ClaimCompletionArgs;
    // This tuple is the only link between a JSON name and a member. A member left out of it still
    // compiles and silently keeps its initial value: without the last entry, `workspace_type`
    // would be Personal for every call.
    return std::tuple{records::field("ownerUserId", &A::owner_user_id),
                      records::field("librarySkillId", &A::library_skill_id),
                      records::field("cloudSkillId", &A::cloud_skill_id),
                      records::field("cloudVersionId", &A::cloud_version_id),
                      records::field("manifestContentHash", &A::manifest_content_hash),
                      records::field("workspaceId", &A::workspace_id),
                      records::field("workspaceType", &A::workspace_type)};
  }
};

// `alsoRemoveDeployments` may be absent or null, which counts as false.
struct ClearAttributionArgs {
  std::string owner_user_id;
  std::string library_skill_id;
  // An optional rather than a bool so that calls without it are accepted; a plain bool would make
  // it required, as `confirm_replace` is in RepairDeploymentArgs.
  std::optional<bool> also_remove_deployments;
  static constexpr auto arg_fields() {
    using A = ClearAttributionArgs;
    return std::tuple{records::field("ownerUserId", &A::owner_user_id),
                      records::field("librarySkillId", &A::library_skill_id),
                      records::field("alsoRemoveDeployments", &A::also_remove_deployments)};
  }
};

// Only `workspaceId` is required; the source is `librarySkillId`, else the pair of the others.
struct WorkspaceSnapshotArgs {
  // The rule of one id or the pair cannot be stated field by field, so a call with just
  // `workspaceId` passes the reading. The check belongs to the use of the values:
  // cloud::SnapshotSource has the same three optionals, and its snapshot function fails when
  // neither form is complete.
  std::optional<std::string> library_skill_id;
  std::optional<std::string> owner_user_id;
  std::optional<std::string> cloud_skill_id;
  std::string workspace_id;
  static constexpr auto arg_fields() {
    using A = WorkspaceSnapshotArgs;
    return std::tuple{records::field("librarySkillId", &A::library_skill_id),
                      records::field("ownerUserId", &A::owner_user_id),
                      records::field("cloudSkillId", &A::cloud_skill_id),
                      records::field("workspaceId", &A::workspace_id)};
  }
};

// The library skill comes first and the owner second, the reverse of ClearAttributionArgs. Both
// are strings, so filling either struct by position can swap them without a compile error.
struct ListingSyncedArgs {
  std::string library_skill_id;
  std::string owner_user_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &ListingSyncedArgs::library_skill_id),
                      records::field("ownerUserId", &ListingSyncedArgs::owner_user_id)};
  }
};

struct AddDeploymentArgs {
  std::string library_skill_id;
  // Both target lists are required, so a call with targets of one kind has to send an empty list
  // for the other.
  std::vector<std::string> target_instance_ids;
  std::vector<std::string> target_project_roots;
  // Can be nullopt, false or true. Testing the optional itself asks whether the argument was
  // given: one holding false still tests as true, so read its value instead.
  std::optional<bool> replace_conflicts;
  static constexpr auto arg_fields() {
    return std::tuple{
        records::field("librarySkillId", &AddDeploymentArgs::library_skill_id),
        records::field("targetInstanceIds", &AddDeploymentArgs::target_instance_ids),
        records::field("targetProjectRoots", &AddDeploymentArgs::target_project_roots),
        records::field("replaceConflicts", &AddDeploymentArgs::replace_conflicts)};
  }
};

struct RemoveDeploymentArgs {
  std::string library_skill_id;
  std::string deployment_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &RemoveDeploymentArgs::library_skill_id),
                      records::field("deploymentId", &RemoveDeploymentArgs::deployment_id)};
  }
};

struct LinkReplacedArgs {
  std::string library_skill_id;
  std::string deployment_id;
  // KeepTarget stands only until the reading overwrites it; a call without `action` is an error,
  // not a request to keep the target.
  records::LinkReplacedAction action = records::LinkReplacedAction::KeepTarget;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &LinkReplacedArgs::library_skill_id),
                      records::field("deploymentId", &LinkReplacedArgs::deployment_id),
                      records::field("action", &LinkReplacedArgs::action)};
  }
};

// An absent confirmation is told apart from a refusal: leaving it out fails the reading, while an
// explicit false reaches the handler.
struct RepairDeploymentArgs {
  std::string library_skill_id;
  std::string deployment_id;
  bool confirm_replace = false;  // required
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &RepairDeploymentArgs::library_skill_id),
                      records::field("deploymentId", &RepairDeploymentArgs::deployment_id),
                      records::field("confirmReplace", &RepairDeploymentArgs::confirm_replace)};
  }
};

struct SwitchModeArgs {
  std::string library_skill_id;
  std::string deployment_id;
  // Copy is just the value before reading, so an absent `mode` must not be taken to mean Copy.
  records::DeploymentMode mode = records::DeploymentMode::Copy;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &SwitchModeArgs::library_skill_id),
                      records::field("deploymentId", &SwitchModeArgs::deployment_id),
                      records::field("mode", &SwitchModeArgs::mode)};
  }
};

// The project is named by its root path, not by a deployment id as in the lists above.
struct ProjectCopyArgs {
  std::string library_skill_id;
  std::string project_root;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &ProjectCopyArgs::library_skill_id),
                      records::field("projectRoot", &ProjectCopyArgs::project_root)};
  }
};

// The action is a plain text here: an unknown one is refused by the command itself, with its
// own text, once the database lock is held.
struct ProjectDivergenceArgs {
  std::string library_skill_id;
  std::string project_root;
  // Any text passes the reading, so the handler cannot count on a known value as it can with the
  // enum in LinkReplacedArgs.
  std::string action;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &ProjectDivergenceArgs::library_skill_id),
                      records::field("projectRoot", &ProjectDivergenceArgs::project_root),
                      records::field("action", &ProjectDivergenceArgs::action)};
  }
};

struct TemplateKeyArgs {
  std::string key;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("key", &TemplateKeyArgs::key)};
  }
};

// Carries content alone, with no path or name beside it, unlike ExportArgs.
struct StagedBytesArgs {
  std::vector<std::uint8_t> bytes;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("bytes", &StagedBytesArgs::bytes)};
  }
};

struct StagedReferenceArgs {
  std::string reference;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("reference", &StagedReferenceArgs::reference)};
  }
};

// The same icon and blob reference pair as in CloudIconArgs, but the skill is named by its library
// id instead of by owner and cloud id.
struct SkillIconArgs {
  std::string library_skill_id;
  std::string icon;
  std::optional<std::string> icon_blob_ref;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &SkillIconArgs::library_skill_id),
                      records::field("icon", &SkillIconArgs::icon),
                      records::field("iconBlobRef", &SkillIconArgs::icon_blob_ref)};
  }
};

struct LibrarySkillArgs {
  std::string library_skill_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &LibrarySkillArgs::library_skill_id)};
  }
};

struct DisplayMetadataArgs {
  std::string library_skill_id;
  // Each text is optional on its own: a call with just `displayName` leaves the other members
  // nullopt.
  std::optional<std::string> display_name;
  std::optional<std::string> display_description;
  std::optional<std::string> display_version;
  // Two kinds of empty are kept apart: nullopt means no tags were given, an empty vector inside
  // the optional means an empty list was given. Folding them together here would take that
  // difference from the handler.
  std::optional<std::vector<std::string>> tags;
  static constexpr auto arg_fields() {
    using A = DisplayMetadataArgs;
    return std::tuple{records::field("librarySkillId", &A::library_skill_id),
                      records::field("displayName", &A::display_name),
                      records::field("displayDescription", &A::display_description),
                      records::field("displayVersion", &A::display_version),
                      records::field("tags", &A::tags)};
  }
};

struct IngestArgs {
  std::vector<std::string> paths;
  std::optional<std::map<std::string, std::string>> project_roots;
  // The tuple names this argument as a whole; the fields inside it are described with the type in
  // records/, so a new override is added there.
  std::optional<records::IngestOverrides> overrides;
  // Required although optional members precede it. Arguments are matched by name, so leaving out
  // `projectRoots` or `overrides` shifts nothing.
  std::string workspace_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("paths", &IngestArgs::paths),
                      records::field("projectRoots", &IngestArgs::project_roots),
                      records::field("overrides", &IngestArgs::overrides),
                      records::field("workspaceId", &IngestArgs::workspace_id)};
  }
};

struct ScanAgentsArgs {
  // An absent list and an empty one stay distinguishable here, so the handler has to treat nullopt
  // and an empty vector each on purpose.
  std::optional<std::vector<records::ScanSource>> sources;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("sources", &ScanAgentsArgs::sources)};
  }
};

struct SpaceTargetArgs {
  std::string library_skill_id;
  std::string workspace_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("librarySkillId", &SpaceTargetArgs::library_skill_id),
                      records::field("workspaceId", &SpaceTargetArgs::workspace_id)};
  }
};

struct OwnerArgs {
  std::string owner_user_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("ownerUserId", &OwnerArgs::owner_user_id)};
  }
};

struct ListLibraryArgs {
  // Required despite its initializer, whereas the owner may be left out and is then nullopt.
  bool refresh_status = false;
  std::optional<std::string> owner_user_id;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("refreshStatus", &ListLibraryArgs::refresh_status),
                      records::field("ownerUserId", &ListLibraryArgs::owner_user_id)};
  }
};

struct ConfigureWatcherArgs {
  // The same element type as in ScanAgentsArgs, but here the list is required: having no sources
  // must be said with an empty list, since leaving `sources` out fails the reading.
  std::vector<records::ScanSource> sources;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("sources", &ConfigureWatcherArgs::sources)};
  }
};

// The two lists have the same type and are told apart by name alone, so exchanging their member
// pointers in the tuple would still compile.
struct UninstallArgs {
  std::vector<std::string> paths;
  std::vector<std::string> custom_roots;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("paths", &UninstallArgs::paths),
                      records::field("customRoots", &UninstallArgs::custom_roots)};
  }
};

// One source and several targets: the source is a path rather than a library skill id, while the
// targets are agent instance ids and not folders.
struct CopyToAgentsArgs {
  std::string source_path;
  std::vector<std::string> agent_instance_ids;
  static constexpr auto arg_fields() {
    return std::tuple{records::field("sourcePath", &CopyToAgentsArgs::source_path),
                      records::field("agentInstanceIds", &CopyToAgentsArgs::agent_instance_ids)};
  }
};

}  // namespace velmor::commands
