// Turning table rows into detected instances.
#include "agents/detection.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "agents/path_order.h"
#include "agents/path_search.h"
#include "agents/version_cache.h"
#include "agents/version_probe.h"
#include "base/path_text.h"

namespace velmor::agents {
namespace {

namespace stdfs = std::filesystem;

// Plans instance records from table rows first and fills in their versions in a separate pass.
// Planning gathers a row's program candidates once and hands the same list to each of its existing
// configuration folders. The version pass keeps pointers into the finished vector, so that vector
// must not grow or move while the pass runs. Folder checks follow symbolic links, and a path that
// cannot be examined counts as no folder.
bool is_folder(const stdfs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The instances of one row with their versions still to be learned.
std::vector<records::AgentInstance> plan_agent_tool(const AgentToolSpec& tool,
                                                    const DetectionContext& context,
                                                    const PathSearch& path) {
  const std::vector<ProgramCandidate> candidates = collect_binary_candidates(tool, context, path);
  std::vector<records::AgentInstance> instances;
  for (const stdfs::path& folder : config_folders(tool, context)) {
    if (is_folder(folder)) instances.push_back(plan_agent_instance(tool, folder, candidates));
  }
  // The folderless instance is made only when no folder exists on disk. Two existing folders and
  // one program give two instances that share the program, and no default one.
  if (instances.empty() && !candidates.empty()) {
    instances.push_back(plan_agent_instance(tool, std::nullopt, candidates));
  }
  return instances;
}

}  // namespace

std::vector<stdfs::path> config_folders(const AgentToolSpec& tool,
                                        const DetectionContext& context) {
  std::vector<std::string> folders;
  if (context.home) {
    for (std::string_view home_dir : tool.home_dirs) {
      folders.push_back((*context.home / home_dir).native());
    }
  }
  if (tool.home_env_var) {
    // The value is taken as it stands. An empty one becomes an empty path, which stat rejects, so
    // planning drops it later.
    if (auto value = context.env(*tool.home_env_var)) folders.push_back(std::move(*value));
  }
  // Sorting has to come first because std::unique only compares neighbours. It is stable so that
  // home folders, pushed before the variable's value, win over an equal spelling: of
  // "/home/u/.codex" and "/home/u/.codex/" the first is kept.
  std::stable_sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    return path_less_components(a, b);
  });
  const auto repeated =
      std::unique(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return compare_path_components(a, b) == 0;
      });
  folders.erase(repeated, folders.end());
  return {folders.begin(), folders.end()};
}

records::AgentInstance plan_agent_instance(const AgentToolSpec& tool,
                                           const std::optional<stdfs::path>& folder,
                                           std::span<const ProgramCandidate> candidates) {
  records::AgentInstance instance;
  // Stays "default" without a folder, so the codex row then gets the id "codex:default".
  std::string key = "default";
  if (folder) {
    const stdfs::path skills = *folder / "skills";
    if (is_folder(skills)) instance.skill_dirs.push_back(path_text(skills));
    key = path_text(*folder);
    instance.config_dir = key;
  }
  instance.instance_id = std::string(tool.id) + ":" + key;
  instance.tool_type = tool.id;
  instance.adapter = tool.adapter;
  // Only the front candidate is ever started. The others contribute nothing but their sources, so
  // the order of the candidate list decides which version is reported.
  if (!candidates.empty()) instance.binary_path = candidates.front().path;
  for (const ProgramCandidate& candidate : candidates) {
    instance.detection_sources.push_back(candidate.source);
  }
  return instance;
}

records::AgentInstance build_agent_instance(const AgentToolSpec& tool,
                                            const std::optional<stdfs::path>& folder,
                                            std::span<const ProgramCandidate> candidates,
                                            const DetectionContext& context) {
  records::AgentInstance instance = plan_agent_instance(tool, folder, candidates);
  probe_instance_versions(std::span(&instance, 1), context);
  return instance;
}

void probe_instance_versions(std::span<records::AgentInstance> instances,
                             const DetectionContext& context) {
  std::vector<std::string> programs;
  // Runs parallel to `programs`: instances without a program are left out of both, so index i
  // means the same instance in each. A path shared by two instances is listed twice.
  std::vector<records::AgentInstance*> asking;
  for (records::AgentInstance& instance : instances) {
    if (!instance.binary_path) continue;
    programs.push_back(*instance.binary_path);
    asking.push_back(&instance);
  }
  // Leaves before the runner is dereferenced; from here on context.runner must be set.
  if (programs.empty()) return;
  auto versions = context.version_cache
                      ? probe_cli_versions_cached(programs, *context.runner, context.probe_limits,
                                                  *context.version_cache)
                      : probe_cli_versions(programs, *context.runner, context.probe_limits);
  // Relies on one answer per program, in the order asked.
  for (size_t i = 0; i < asking.size(); ++i) asking[i]->version = std::move(versions[i]);
}

std::vector<records::AgentInstance> detect_agent_tool(const AgentToolSpec& tool,
                                                      const DetectionContext& context) {
  std::vector<records::AgentInstance> instances =
      plan_agent_tool(tool, context, PathSearch(context.env, context.path_cache));
  probe_instance_versions(instances, context);
  return instances;
}

std::vector<records::AgentInstance> collect_agent_instances(const DetectionContext& context) {
  std::vector<records::AgentInstance> instances;
  // Built once outside the loop so that all rows search the same reading of PATH.
  const PathSearch path(context.env, context.path_cache);
  for (const AgentToolSpec& tool : AGENT_TOOL_SPECS) {
    for (records::AgentInstance& instance : plan_agent_tool(tool, context, path)) {
      instances.push_back(std::move(instance));
    }
  }
  // Probing waits until every row is planned: push_back above may move the instances, and a single
  // call lets the programs of all rows run together.
  probe_instance_versions(instances, context);
  return instances;
}

}  // namespace velmor::agents
