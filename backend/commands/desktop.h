// Commands of the desktop services: critical-failure notifications, opening a folder, saving an
// exported file.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// title, message -> null after showing the cleaned texts as a notification. Task.
Result<std::string> notify_critical_failure(AppHandle& app, const records::CommandArgs& args);
// path -> null after starting the file manager on the folder. Main thread.
Result<std::string> open_local_path(AppHandle& app, const records::CommandArgs& args);
// path, bytes -> null after writing the file. Main thread.
Result<std::string> save_exported_file(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
