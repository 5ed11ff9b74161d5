// Detection of the installed agent tools: each configuration folder that exists is one instance
// of its tool, and a tool whose program is found without any configuration folder is one
// "default" instance. The program found first is started with "--version" for the version.
//
// Nothing is kept between calls but what the context's caches hold, if it has them: the versions
// of unchanged programs and the listings of unchanged PATH folders. The detection blocks the
// calling thread while the programs run, all of one call at once, so a call costs about one
// program's answer time (none when every program is cached), at most the probe's time limit.
// Apart from those caches it touches no shared state; it may run on several threads at once.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "agents/detection_context.h"
#include "agents/program_candidates.h"
#include "agents/registry.h"
#include "records/scan_records.h"

namespace velmor::agents {

// The row's configuration folders: the profile folder joined with each home folder, plus the
// value of the row's variable when it is set (even empty), sorted in component order with
// repeated equal paths reduced to the first. Not checked on disk.
std::vector<std::filesystem::path> config_folders(const AgentToolSpec& tool,
                                                  const DetectionContext& context);

// One instance without asking its program: instanceId "{id}:{folder}" (or "{id}:default"
// without a folder), the folder's `skills` in skillDirs when that is a directory, the first
// candidate as binaryPath and every candidate's source. `version` stays none.
records::AgentInstance plan_agent_instance(const AgentToolSpec& tool,
                                           const std::optional<std::filesystem::path>& folder,
                                           std::span<const ProgramCandidate> candidates);

// plan_agent_instance plus the version of its program.
records::AgentInstance build_agent_instance(const AgentToolSpec& tool,
                                            const std::optional<std::filesystem::path>& folder,
                                            std::span<const ProgramCandidate> candidates,
                                            const DetectionContext& context);

// Fills the version of every instance that has a program; all programs run at once.
void probe_instance_versions(std::span<records::AgentInstance> instances,
                             const DetectionContext& context);

// The instances of one row, in folder order (possibly none).
std::vector<records::AgentInstance> detect_agent_tool(const AgentToolSpec& tool,
                                                      const DetectionContext& context);

// The instances of all rows: rows in table order, each row's instances in its folder order.
// Callers that need instanceId order sort the list themselves. Never fails.
std::vector<records::AgentInstance> collect_agent_instances(const DetectionContext& context);

}  // namespace velmor::agents
