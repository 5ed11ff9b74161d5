// sort_by_instance_id.
#include "agents/instance_order.h"

#include <algorithm>

namespace velmor::agents {

// Sorts in place by plain string comparison, so "cline:default" goes before "codex:default"
// because 'l' is less than 'o'.
void sort_by_instance_id(std::vector<records::AgentInstance>& instances) {
  std::stable_sort(instances.begin(), instances.end(),
                   [](const records::AgentInstance& a, const records::AgentInstance& b) {
                     return a.instance_id.compare(b.instance_id) < 0;
                   });
}

}  // namespace velmor::agents
