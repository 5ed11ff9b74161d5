// The whole scan.
#include "scan/scan_all_agents.h"

#include <algorithm>

#include "agents/detection.h"
#include "scan/scan_root.h"

namespace velmor::scan {

// Collects skills from two kinds of place into one result and then puts it into a fixed order.
// Agent instances come first, each with its own skill folders, and the user's sources follow. Both
// go through the same root scan; whether a tool id is passed decides how the skills found are
// labelled. The closing sorts make the order of the result independent of the order of detection,
// except between entries whose keys are equal.
records::ScanResult scan_all_agents(const std::vector<records::ScanSource>& sources,
                                    const std::filesystem::path& library_root,
                                    const agents::DetectionContext& context) {
  records::ScanResult result;
  // All rows are detected in one go so their programs answer "--version" side by side; the
  // instances come out in table order, as a row-by-row detection would give them.
  for (records::AgentInstance& instance : agents::collect_agent_instances(context)) {
    std::vector<records::ScannedSkill> found;
    for (const std::string& dir : instance.skill_dirs) {
      RootScan scanned = scan_root(dir, instance.tool_type, library_root, context.home);
      std::move(scanned.skills.begin(), scanned.skills.end(), std::back_inserter(found));
    }
    sort_by_name_then_path(found);
    std::move(found.begin(), found.end(), std::back_inserter(result.skills));
    // Moving the instance must stay last in the loop body, since its skill folders and tool type
    // are read above.
    result.agents.push_back(std::move(instance));
  }
  for (const records::ScanSource& source : sources) {
    // Without a tool id the skills count as project skills, and without a library root no library
    // link can be recognised.
    RootScan scanned = scan_root(source.path, std::nullopt, std::nullopt, context.home);
    std::move(scanned.skills.begin(), scanned.skills.end(), std::back_inserter(result.skills));
    std::move(scanned.issues.begin(), scanned.issues.end(), std::back_inserter(result.issues));
  }
  // Skills equal in all three keys keep the order they were collected in, so agent finds stay
  // ahead of source finds.
  std::stable_sort(result.skills.begin(), result.skills.end(),
                   [](const records::ScannedSkill& a, const records::ScannedSkill& b) {
                     if (const int c = a.name.compare(b.name); c != 0) return c < 0;
                     if (const int c = a.agent_tool_type.compare(b.agent_tool_type); c != 0) {
                       return c < 0;
                     }
                     return a.path.compare(b.path) < 0;
                   });
  std::stable_sort(result.agents.begin(), result.agents.end(),
                   [](const records::AgentInstance& a, const records::AgentInstance& b) {
                     return a.instance_id.compare(b.instance_id) < 0;
                   });
  return result;
}

}  // namespace velmor::scan
