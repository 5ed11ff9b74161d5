// The whole scan: every detected agent instance's skill folders, then the user's project folders.
// Runs on the blocking pool; it only reads the file system (and starts the agent programs for
// their versions). Never fails: problems become issues or are passed over.
#pragma once

#include <filesystem>
#include <vector>

#include "agents/detection_context.h"
#include "records/scan_records.h"

namespace velmor::scan {

// Agents: every instance of every row, sorted by instanceId. Skills: each instance's skill
// folders scanned with its tool id (their issues dropped), then each source as a project folder
// without library links (its issues kept in order); all sorted stably by name, agentToolType,
// path. Two instances listing one folder both contribute its skills.
records::ScanResult scan_all_agents(const std::vector<records::ScanSource>& sources,
                                    const std::filesystem::path& library_root,
                                    const agents::DetectionContext& context);

}  // namespace velmor::scan
