// copy_skill_to_agents.
#include "library/copy_to_agents.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "agents/detection.h"
#include "base/echoed_input.h"
#include "base/io_error.h"
#include "base/path_compare.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "fs/folder_copy.h"
#include "fs/target_guard.h"
#include "library/messages.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryType;

// Resolves the source once for the whole request. As the copy is named after the resolved folder,
// a link "latest" that leads to /data/pdf is copied as "pdf".
Result<stdfs::path> checked_source(const stdfs::path& source_path, platform::FileOps& ops) {
  auto source = ops.canonical(source_path);
  if (!source) {
    return fail(fmt::format(msg::kCopySourceUnresolvable, echoed_input(path_text(source_path)),
                            io_error_text(source.error())));
  }
  auto own = ops.lstat(*source);
  if (!own) return fail(fmt::format(msg::kCopySourceUnreadable, io_error_text(own.error())));
  // stat follows links, so a SKILL.md that is a link to a regular file is accepted, while a
  // directory of that name is not.
  auto skill_file = ops.stat(*source / "SKILL.md");
  if (own->type != EntryType::Directory || !skill_file ||
      skill_file->type != EntryType::RegularFile) {
    return fail(std::string(msg::kCopySourceNotSkill));
  }
  return *source;
}

// The copy for one instance: the new folder's text, or the text that goes into `errors`.
Result<std::string> copy_for_instance(const stdfs::path& source, const std::string& id,
                                      std::span<const records::AgentInstance> instances,
                                      platform::FileOps& ops) {
  auto instance =
      std::find_if(instances.begin(), instances.end(),
                   [&](const records::AgentInstance& i) { return i.instance_id == id; });
  if (instance == instances.end()) return fail(fmt::format(msg::kAgentNotDetected, id));
  if (instance->skill_dirs.empty()) return fail(fmt::format(msg::kAgentWithoutSkillDir, id));
  // Only the first listed skill folder receives the copy, even when the agent has several.
  const std::string& first = instance->skill_dirs.front();
  // Resolving fails for a folder that does not exist. It is not created here; the agent gets an
  // error text instead.
  auto skill_dir = ops.canonical(first);
  if (!skill_dir) {
    return fail(
        fmt::format(msg::kAgentSkillDirUnresolvable, first, io_error_text(skill_dir.error())));
  }
  const auto name = path_file_name(std::string_view(source.native()));
  if (!name || lossy_utf8(*name) != *name) return fail(std::string(msg::kSkillDirNameInvalid));
  const stdfs::path target = *skill_dir / *name;
  const std::string target_text = path_text(target);
  // lstat also sees a dangling link, so an existing entry of any kind blocks the copy and is never
  // replaced.
  if (ops.lstat(target)) return fail(fmt::format(msg::kCopyTargetTaken, target_text));
  // An agent's skill folder inside the source would make the copy copy itself without end.
  if (auto apart = fs::guard_source_target(source, target, ops); !apart) return fail(apart.error());
  if (auto copied = fs::copy_skill_dir_staged(source, target, ops); !copied) {
    // Something may have appeared at the target after the check above. This gives the same text as
    // that check, so the user sees one message for one situation.
    if (copied.error().kind == ErrorKind::AlreadyExists) {
      return fail(fmt::format(msg::kCopyTargetTaken, target_text));
    }
    // The source may have moved or changed since it was checked: the bare cause alone would not
    // say which copy failed.
    return fail(fmt::format(msg::kCopyIntoAgentFailed, path_text(source), target_text,
                            copied.error().text));
  }
  return target_text;
}

}  // namespace

// A bad source fails the whole call before any agent is touched, while a problem with one agent is
// collected and the loop goes on. Copies already made are kept when a later one fails.
Result<records::CopyToAgentsResult> copy_skill_to_agents(const stdfs::path& source_path,
                                                         std::span<const std::string> instance_ids,
                                                         const agents::DetectionContext& detection,
                                                         platform::FileOps& ops) {
  auto source = checked_source(source_path, ops);
  if (!source) return fail(source.error());
  // Detection runs once, so all the ids are looked up in the same list of instances.
  const std::vector<records::AgentInstance> instances = agents::collect_agent_instances(detection);
  records::CopyToAgentsResult result;
  // An id given twice is not merged: the first pass makes the folder and the second finds it
  // taken, which gives one entry in `copied` and one in `errors`.
  for (const std::string& id : instance_ids) {
    auto copied = copy_for_instance(*source, id, instances, ops);
    if (copied) {
      result.copied.push_back(std::move(*copied));
    } else {
      result.errors.push_back(std::move(copied.error().text));
    }
  }
  // With three ids and one success, the result holds one path and two error texts. With no success
  // the joined texts become the failure. An empty id list gives neither and succeeds with an empty
  // result.
  if (result.copied.empty() && !result.errors.empty()) {
    return fail(fmt::format("{}", fmt::join(result.errors, msg::kCopyErrorSeparator)));
  }
  return result;
}

}  // namespace velmor::library
