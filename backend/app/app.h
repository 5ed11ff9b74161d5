// The program's spine: `run` assembles the application on a host, and `setup_app` prepares
// everything the commands rely on before the first page message.
#pragma once

#include "app/host.h"
#include "base/result.h"
#include "commands/app_handle.h"

namespace velmor {

// Runs the program on `host` and ends the process with the host's exit code.
[[noreturn]] void run(Host& host);

// The setup hook; an error ends start-up.
Result<void> setup_app(AppHandle& app);

}  // namespace velmor
