// Commands of the refresh-token store.
#pragma once

#include <string>

#include "base/result.h"
#include "commands/app_handle.h"
#include "records/command_args.h"

namespace velmor::commands {

// token -> null after replacing the token file with the protected token. Task; the file work
// runs on the blocking pool.
Result<std::string> store_refresh_token(AppHandle& app, const records::CommandArgs& args);
// -> the stored token, or null when there is none. Task.
Result<std::string> load_refresh_token(AppHandle& app, const records::CommandArgs& args);
// -> null after removing the token file. Task.
Result<std::string> delete_refresh_token(AppHandle& app, const records::CommandArgs& args);

}  // namespace velmor::commands
