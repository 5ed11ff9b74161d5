// Commands of the scan: the agent scan with the library's take-over, checking a scan source
// folder, and the scan state the page keeps.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Argument: sources (optional list of ScanSource; absent or null scans the agent tools
// only). States: db, libraryRoot. Result: the ScanResult. Scans on the blocking pool without the
// DB lock (after one short read of the registered rel paths), then adopts, registers and filters
// under one holding of the lock (library/scan_takeover.h). Fails with the poisoned-lock text,
// the database's text, or the description of a scan that failed abnormally.
Result<std::string> scan_agents(AppHandle& app, const records::CommandArgs& args);

// Task. Argument: path (text). Result: the folder's canonical text; see
// scan/scan_source_path.h for the refusals. No state, no lock.
Result<std::string> canonicalize_scan_source_path(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: firstSeen (object of path text to milliseconds), lastScanPaths (list of
// texts). Result: null. Replaces both stored members in one transaction under the DB lock; fails
// with the poisoned-lock text or the database error (the old rows then remain).
Result<std::string> save_skill_scan_state(AppHandle& app, const records::CommandArgs& args);

// Task. No argument. Result: the stored SkillScanState (empty members for missing or unreadable
// rows), read under the DB lock; fails with the poisoned-lock text or the database error.
Result<std::string> get_skill_scan_state(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
