// Commands of the scan: the agent scan with the library's take-over, checking a scan source
// folder, the scan state the page keeps, the scan-folder watcher and uninstalling scanned skills.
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

// Task. Argument: sources (required list of ScanSource; only the paths are used). States:
// the watcher, the suppression, the library root when registered. Result: the number of folders
// the new watcher observes. Replaces the running watcher (watcher/start_scan_watcher.h); never
// takes the DB lock.
Result<std::string> configure_scan_watcher(AppHandle& app, const records::CommandArgs& args);

// Task. Arguments: paths, customRoots (lists of texts). State: db. Result: `paths`. Deletes the
// listed skills of the last scan with staging and roll-back (scan/uninstall_skills.h), holding
// the DB lock throughout, the agent detection included.
Result<std::string> uninstall_skills(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
