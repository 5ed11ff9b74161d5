// The walk that finds skill folders below a scan root: depth first in listing order, stopping at
// each folder that holds a SKILL.md. Links are followed while they stay inside the root; out of an
// agent's skill folder they are also followed into the library and into a foreign store. Every
// problem becomes an issue; nothing fails the walk.
#pragma once

#include <string>

#include "scan/walk_scope.h"

namespace velmor::scan {

// Walks the canonical folder `dir` (the root itself, or a folder reached below it) and appends
// skills, issues and entered folders to `out`. `link` is the link being walked inside, if any.
// No depth or count limit: the visited set ends cycles and reports a folder reachable two ways
// once, the first way in listing order.
void find_skill_dirs(const std::string& dir, const WalkScope& scope, const LinkContext* link,
                     WalkOutput& out);

}  // namespace velmor::scan
