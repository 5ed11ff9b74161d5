// Start-up: shared states, the application context, the setup sequence and the event loop.
#include "app.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "app_context.h"
#include "app_messages.h"
#include "app_states.h"
#include "app_window.h"
#include "base/log.h"
#include "db/db.h"
#include "db/messages.h"
#include "watcher/scan_watcher_state.h"

namespace velmor {

void run(platform::Host& host) {
  TaskRuntime runtime;
  AppHandle app(host.platform(), runtime);
  app.states().manage<watcher::ScanWatcherState>();
  const AppContext context = build_app_context_on_own_thread();
  const int code = host.run(context, app, setup_app);
  // Tasks still running are abandoned, as when any event loop ends the process.
  std::fflush(nullptr);
  std::_Exit(code);
}

Result<void> setup_app(AppHandle& app) {
  auto log = logger("velmor_lib");
  // Step 1, the window shadow, needs nothing here: the desktop host's client-side decorations
  // always draw it.

  auto data_dir = app.platform().paths->app_data_dir();
  if (!data_dir) {
    return fail(fmt::format(messages::kResolveAppDataFailed, data_dir.error().text));
  }
  std::error_code ignored;
  std::filesystem::create_directories(*data_dir, ignored);

  auto connection = db::open_database(*data_dir);
  if (!connection) {
    return fail(fmt::format(db::messages::kInitializeFailed, connection.error().text()));
  }

  app.states().manage<db::DatabaseState>(std::move(*connection));

  const auto assets_dir = *data_dir / "system-assets";
  std::filesystem::create_directories(assets_dir, ignored);
  app.states().manage<AssetCacheDirState>(AssetCacheDirState{assets_dir});

  if (auto tray = create_tray(app); !tray) return tray;

  log->info(messages::kStarted, data_dir->string());

  std::thread([&app] { show_main_window_fallback(app); }).detach();
  return {};
}

}  // namespace velmor
