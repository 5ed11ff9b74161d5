// Start-up: shared states, the application context, the setup sequence and the event loop.
#include "app/app.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "agents/detection.h"
#include "app/app_context.h"
#include "app/app_window.h"
#include "app/messages.h"
#include "base/io_error.h"
#include "base/log.h"
#include "base/path_text.h"
#include "cloud/index_temporaries.h"
#include "db/db.h"
#include "db/messages.h"
#include "deploy/target_recovery.h"
#include "fs/deferred_removals.h"
#include "fs/durable_content.h"
#include "library/library_copy_leftovers.h"
#include "library/library_states.h"
#include "library/orphaned_backups.h"
#include "library/pending_work_recovery.h"
#include "library/space_migrate.h"
#include "library/staging_cleanup.h"
#include "library_store/library_layout.h"
#include "watcher/scan_watcher_state.h"
#include "watcher/watcher_suppression.h"

namespace velmor {

void run(Host& host) {
  TaskRuntime runtime;
  AppHandle app(host.platform(), runtime);
  app.states().manage<watcher::ScanWatcherState>();
  app.states().manage<watcher::WatcherSuppression>();
  const AppContext context = build_app_context_on_own_thread();
  const int code = host.run(context, app, setup_app);
  // Start-up's removals of leftovers finish, so that the next start does not meet them again;
  // other tasks still running are abandoned, as when any event loop ends the process.
  if (auto* later = app.states().try_get<fs::DeferredRemovals>()) later->wait();
  std::fflush(nullptr);
  std::_Exit(code);
}

namespace {

namespace stdfs = std::filesystem;

// Deployment targets a command left half changed; before anything prunes rows whose target or
// folder is missing.
void recover_targets(db::Connection& connection, const stdfs::path& root,
                     const std::vector<std::string>& skill_dirs, fs::DeferredRemovals& later) {
  auto log = logger("velmor_lib");
  auto recovered = deploy::recover_deployment_targets(connection, root, skill_dirs, &later);
  if (!recovered) {
    log->warn(msg::kRecoverTargetsFailed, recovered.error().text);
  } else if (recovered->restored + recovered->finished + recovered->discarded + recovered->kept !=
             0) {
    log->info(msg::kRecoveredTargets, recovered->restored, recovered->finished,
              recovered->discarded, recovered->kept);
  }
}

using Detection = std::future<std::vector<records::AgentInstance>>;

// Agent detection reads nothing but the agents' folders and PATH, so it runs beside the opening of
// the database; on the calling thread when no thread can be had.
Detection detect_agents_aside(const std::optional<stdfs::path>& home) {
  const auto detect = [home] {
    return agents::collect_agent_instances(agents::DetectionContext::for_process(home));
  };
  try {
    return std::async(std::launch::async, detect);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, detect);
  }
}

// Steps 5 to 7: the library root and the repair of what an earlier run left half done. Each
// failure is logged and start-up goes on.
stdfs::path prepare_library(AppHandle& app, db::Connection& connection, const stdfs::path& data_dir,
                            Detection& detection) {
  auto log = logger("velmor_lib");
  const auto home = app.platform().paths->home_dir();
  const stdfs::path root = library_store::default_library_root(data_dir, home);
  std::error_code created;
  stdfs::create_directories(root, created);
  if (created) log->warn(msg::kCreateLibraryRootFailed, path_text(root), io_error_text(created));

  // Detected once for every recovery below.
  const std::vector<records::AgentInstance> detected = detection.get();
  const InstanceCollector collect = [&detected] { return detected; };
  std::vector<std::string> skill_dirs;
  for (const records::AgentInstance& instance : detected) {
    skill_dirs.insert(skill_dirs.end(), instance.skill_dirs.begin(), instance.skill_dirs.end());
  }
  // Before anything below removes rows whose folders are missing: a killed command's content may
  // be waiting in a hidden place, or (an ingest's) in the library while its agent place is empty.
  // What recovery leaves to remove goes after start-up, off its path.
  fs::DeferredRemovals& later = app.states().manage<fs::DeferredRemovals>();
  const library::PendingRecovery pending =
      library::recover_pending_work(connection, root, skill_dirs, &later);
  if (pending.rolled_back + pending.finished + pending.refused + pending.waiting != 0) {
    log->info(msg::kRecoveredPendingWork, pending.rolled_back, pending.finished, pending.refused,
              pending.waiting);
  }
  if (auto recovered = clean_orphaned_library_backups(connection, root, collect); !recovered) {
    log->warn(msg::kCleanOrphanedBackupsFailed, recovered.error().text);
  }
  recover_targets(connection, root, skill_dirs, later);
  if (const size_t copies = library::note_library_copy_leftovers(root, later); copies != 0) {
    log->info(msg::kLibraryCopyLeftovers, copies);
  }
  auto cleaned = library::cleanup_deleted_managed_copies(connection, root);
  if (!cleaned) {
    log->warn(msg::kReconcileSpaceCopiesFailed, cleaned.error().text);
  } else if (cleaned->entities_removed != 0) {
    log->info(msg::kReconciledSpaceCopies, cleaned->entities_removed, cleaned->links_removed);
  }
  if (const size_t temporaries = cloud::remove_index_temporaries(root); temporaries != 0) {
    log->info(msg::kRemovedIndexTemporaries, temporaries);
  }
  return root;
}

}  // namespace

Result<void> setup_app(AppHandle& app) {
  auto log = logger("velmor_lib");
  // Step 1, the native window shadow, needs nothing: client-side decorations always draw it.
  auto data_dir = app.platform().paths->app_data_dir();
  if (!data_dir) {
    return fail(fmt::format(msg::kResolveAppDataFailed, data_dir.error().text));
  }
  std::error_code ignored;
  stdfs::create_directories(*data_dir, ignored);

  Detection detection = detect_agents_aside(app.platform().paths->home_dir());
  auto connection = db::open_database(*data_dir);
  if (!connection) {
    return fail(fmt::format(db::msg::kInitializeFailed, connection.error().text));
  }
  fs::register_database_file(*data_dir / db::kDatabaseFileName);
  // Until the state is registered the connection belongs to start-up alone.
  const stdfs::path root = prepare_library(app, *connection, *data_dir, detection);
  app.states().manage<db::DatabaseState>(std::move(*connection));
  app.states().manage<LibraryRootState>(LibraryRootState{root});

  const stdfs::path assets_dir = *data_dir / "system-assets";
  stdfs::create_directories(assets_dir, ignored);
  app.states().manage<AssetCacheDirState>(AssetCacheDirState{assets_dir});

  if (auto staged = library::clean_staging_leftovers(root); !staged) {
    log->warn(msg::kCleanStagingFailed, staged.error().text);
  }
  // Copies a killed command never placed go now, off the start-up path.
  app.states().manage<fs::DeferredRemovals>().start();
  if (auto tray = create_tray(app); !tray) return tray;
  log->info(msg::kStarted, path_text(*data_dir));
  try {
    std::thread([&app] { show_main_window_fallback(app); }).detach();
  } catch (const std::system_error& e) {
    return fail(std::string(e.what()));
  }
  return {};
}

}  // namespace velmor
