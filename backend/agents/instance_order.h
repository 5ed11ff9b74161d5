// The instance order the callers of the detection want: by instanceId, bytewise.
#pragma once

#include <vector>

#include "records/scan_records.h"

namespace velmor::agents {

// Sorts stably by instanceId (byte order); the detection itself returns table order.
void sort_by_instance_id(std::vector<records::AgentInstance>& instances);

}  // namespace velmor::agents
