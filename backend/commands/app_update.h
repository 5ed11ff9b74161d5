// Commands of the release check and the signed self-update.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// endpoint -> the release description's JSON, unchanged. Task.
Result<std::string> fetch_app_release(AppHandle& app, const records::CommandArgs& args);
// endpoint -> AppUpdateInfo or null. Task.
Result<std::string> check_signed_app_update(AppHandle& app, const records::CommandArgs& args);
// endpoint, expectedVersion -> DownloadedUpdate. Task.
Result<std::string> download_signed_app_update(AppHandle& app, const records::CommandArgs& args);
// endpoint, expectedVersion -> no answer: the program is replaced and restarts. Task.
Result<std::string> install_signed_app_update(AppHandle& app, const records::CommandArgs& args);
// No answer: the program restarts. Task.
Result<std::string> restart_app(AppHandle& app, const records::CommandArgs& args);
// -> null after removing the update cache. Main thread.
Result<std::string> clear_app_update_cache(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
