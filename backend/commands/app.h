// Commands of the application and its desktop services: the window, the release check and the
// signed self-update, critical-failure notifications, opening a folder, saving an exported file.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// -> null after showing window "main" (shown, un-minimised, focused). Never fails. Main thread.
Result<std::string> main_window_ready(AppHandle& app, const records::CommandArgs& args);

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

// title, message -> null after showing the cleaned texts as a notification. Task.
Result<std::string> notify_critical_failure(AppHandle& app, const records::CommandArgs& args);
// path -> null after starting the file manager on the folder. Main thread.
Result<std::string> open_local_path(AppHandle& app, const records::CommandArgs& args);
// path, bytes -> null after writing the file the user chose in this run's save dialog (a
// host without one refuses every path). Main thread.
Result<std::string> save_exported_file(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
