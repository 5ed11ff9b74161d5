// What the two kinds of link adoption share: their outcome and the agent instance that owns a
// link found in an agent's skill folder.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"
#include "db/connection.h"
#include "platform/file_ops.h"
#include "records/deployment_record.h"
#include "records/enums.h"
#include "records/scan_records.h"

namespace velmor::library {

// A link taken over by the library: the skill it is now a deployment of, and whether it already
// was one before the call (then nothing was changed).
struct LinkAdoptionOutcome {
  std::string library_skill_id;
  std::string slug;
  records::DeploymentMode mode = records::DeploymentMode::Symlink;
  bool already_registered = false;
};

// The outcome for a link that a deployment row already describes: that row's skill and mode, the
// skill's slug (empty when its row is missing), already registered. Fails with the database's
// text. Requires: DB lock held.
Result<LinkAdoptionOutcome> outcome_of_recorded_link(db::Connection& connection,
                                                     const records::DeploymentRecord& row);

// The two kinds of link adoption, which word their refusals of a link differently.
enum class AdoptedLinkKind { Foreign, Library };

// The resolved target of the link at `link_path`. Fails with "无法读取链接 {}: {}" when the
// entry's own metadata cannot be read; when it is no link, with "入库目标不是目录链接: {}"
// (Foreign) or "登记目标不是目录链接: {}" (Library); when it does not resolve, with
// "外部链接指向的目标不可读: {}" or "库内链接指向的目标不可读: {}" and the system's text.
Result<std::filesystem::path> resolve_adopted_link(const std::filesystem::path& link_path,
                                                   AdoptedLinkKind kind,
                                                   platform::FileOps& ops);

struct OwningInstance {
  std::string instance_id;
  std::string tool_type;
};

// The first instance (in list order) one of whose skill folders, resolved, is the resolved
// parent folder of `link_path` or lies above it; none when the parent cannot be resolved or no
// folder matches. Folders that cannot be resolved are passed over. Reads only.
std::optional<OwningInstance> find_owning_agent_instance(
    const std::filesystem::path& link_path, std::span<const records::AgentInstance> instances,
    platform::FileOps& ops = platform::system_file_ops());

}  // namespace velmor::library
