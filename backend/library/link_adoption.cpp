// The outcome of an adopted link, and the owner of a link.
#include "library/link_adoption.h"

#include <fmt/format.h>

#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "db/library_skill_rows.h"
#include "library/messages.h"

namespace velmor::library {

// Answers questions about a link found on disk by reading the file system and the database,
// without changing either. One function turns an existing deployment row into an outcome, one
// checks a link and resolves its target, and one finds the agent instance whose skill folder holds
// it. They share no state and do not call each other.
Result<LinkAdoptionOutcome> outcome_of_recorded_link(db::Connection& connection,
                                                     const records::DeploymentRecord& row) {
  auto skill = db::library_skill_by_id(connection, row.library_skill_id);
  if (!skill) return fail(skill.error());
  return LinkAdoptionOutcome{row.library_skill_id, *skill ? (*skill)->slug : std::string(),
                             row.mode, true};
}

Result<std::filesystem::path> resolve_adopted_link(const std::filesystem::path& link_path,
                                                   AdoptedLinkKind kind,
                                                   platform::FileOps& ops) {
  const bool foreign = kind == AdoptedLinkKind::Foreign;
  // The link's own type has to be checked before resolving, because canonical also succeeds on an
  // ordinary folder, which would then pass as a link to itself.
  const auto own = ops.lstat(link_path);
  if (!own) {
    return fail(fmt::format(msg::kLinkUnreadable, path_text(link_path),
                            io_error_text(own.error())));
  }
  // A link here is what the other system calls a name-surrogate reparse point.
  if (own->type != platform::EntryType::Link) {
    return fail(foreign ? fmt::format(msg::kNotADirectoryLink, path_text(link_path))
                        : fmt::format(msg::kNotALibraryLink, path_text(link_path)));
  }
  // A dangling link gets through the type check above and is refused here.
  auto target = ops.canonical(link_path);
  if (!target) {
    const std::string cause = io_error_text(target.error());
    return fail(foreign ? fmt::format(msg::kForeignTargetUnreadable, cause)
                        : fmt::format(msg::kLibraryTargetUnreadable, cause));
  }
  return std::move(*target);
}

std::optional<OwningInstance> find_owning_agent_instance(
    const std::filesystem::path& link_path, std::span<const records::AgentInstance> instances,
    platform::FileOps& ops) {
  // Only the parent is resolved: resolving the link itself would lead to its target and lose the
  // folder it was found in.
  const auto parent = path_parent(link_path);
  if (!parent) return std::nullopt;
  const auto resolved_parent = ops.canonical(*parent);
  if (!resolved_parent) return std::nullopt;
  for (const records::AgentInstance& instance : instances) {
    for (const std::string& dir : instance.skill_dirs) {
      const auto resolved_dir = ops.canonical(dir);
      // Both sides are resolved, so a skill folder reached through a link still matches. With a
      // skill folder /a/skills, a link at /a/skills/group/x has the parent /a/skills/group and
      // matches. The first match wins, even if a later instance has a closer folder.
      if (resolved_dir && path_starts_with(*resolved_parent, *resolved_dir)) {
        return OwningInstance{instance.instance_id, instance.tool_type};
      }
    }
  }
  return std::nullopt;
}

}  // namespace velmor::library
