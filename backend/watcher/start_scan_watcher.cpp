// start_scan_watcher.
#include "watcher/start_scan_watcher.h"

#include <utility>

#include "agents/detection.h"
#include "agents/instance_order.h"
#include "base/io_error.h"
#include "watcher/path_channel.h"
#include "watcher/watch_targets.h"

namespace velmor::watcher {

// Builds a complete new watcher and swaps it in last, so a failure on the way leaves the running
// one in place. Detected agents and the given sources become targets, the folder watcher gets a
// handler that feeds a fresh channel, and ScanWatcher::start takes over both before the state is
// locked.
Result<uint64_t> start_scan_watcher(const ScanWatcherEnv& env,
                                    std::span<const records::ScanSource> sources) {
  std::vector<records::AgentInstance> instances = agents::collect_agent_instances(env.detection);
  agents::sort_by_instance_id(instances);
  std::vector<std::string> folders_given;
  for (const records::ScanSource& source : sources) folders_given.push_back(source.path);
  const std::vector<WatchTarget> targets =
      collect_watch_targets(instances, env.library_root, folders_given, env.detection.home);

  auto channel = std::make_shared<PathChannel>();
  auto folders = env.create_watcher(forward_watcher_event(channel));
  if (!folders) return fail(io_error_text(folders.error()));
  uint64_t observed = 0;
  for (const WatchTarget& target : targets) {
    // A refused target only lowers the count: 5 targets with 2 refused return 3, and even 0 is a
    // success.
    if ((*folders)->watch(target.path, target.mode)) ++observed;
  }
  auto started = ScanWatcher::start(std::move(*folders), std::move(channel), env.suppression,
                                    env.events, env.quiet_time);
  if (!started) return fail(started.error());

  std::unique_ptr<ScanWatcher> replaced;
  {
    auto running = env.state.running.lock();
    // On this return the new watcher is destroyed with `started`, which stops it.
    if (!running) return fail(running.error());
    // The first configuration takes out a null pointer, for which the reset below does nothing.
    replaced = std::exchange(**running, std::move(*started));
  }
  // The old watcher stops here, outside the lock: its debounce thread may still be finishing.
  replaced.reset();
  return observed;
}

}  // namespace velmor::watcher
