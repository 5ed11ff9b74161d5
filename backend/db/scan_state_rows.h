// The scan bookkeeping of the agent scan, kept for the web interface as two rows of
// local_skill_scan_state: "first_seen" (a JSON object of skill path -> first-seen milliseconds)
// and "last_scan_paths" (a JSON array of the skill paths of the last scan).
//
// Both functions borrow the caller's connection (DB lock held) and return the engine's error.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "records/scan_records.h"

namespace velmor::db {

// The stored state. A missing row, or a stored text that is not the expected JSON, leaves its
// member empty without any error: the bookkeeping is rebuilt by the next scan. Only engine
// failures fail the call.
Result<records::SkillScanState> read_skill_scan_state(Connection& connection);

// Stores both members as compact JSON in one transaction of its own ("BEGIN DEFERRED"), so
// either both rows change or neither; a caller's open transaction makes the call fail.
Result<void> write_skill_scan_state(Connection& connection,
                                    const std::map<std::string, std::int64_t>& first_seen,
                                    const std::vector<std::string>& last_scan_paths);

}  // namespace velmor::db
