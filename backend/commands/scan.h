// Commands of the scan: checking a scan source folder, and the scan state the page keeps.
#pragma once

#include <string>

#include "app_handle.h"
#include "base/result.h"
#include "records/command_args.h"

namespace velmor::commands {

// Task. Argument: path (text). Result: the folder's canonical text; see
// scan/scan_source_path.h for the refusals. No state, no lock.
Result<std::string> canonicalize_scan_source_path(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
