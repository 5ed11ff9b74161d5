// The self-write suppression window.
#include "watcher/watcher_suppression.h"

#include <thread>
#include <utility>

#include "base/path_compare.h"
#include "base/path_text.h"

namespace velmor::watcher {

// Holds one window, the announced path texts and an end time, behind a mutex.
// suppress_watcher_paths replaces both together, filter_watcher_event tests an event against them,
// and wait_watcher_suppression sleeps for what is left of the window. The clock and the sleep are
// injected functions, and the constructor without arguments supplies the real ones.
WatcherSuppression::WatcherSuppression()
    : WatcherSuppression([] { return Clock::now(); },
                         [](Clock::duration d) { std::this_thread::sleep_for(d); }) {}

WatcherSuppression::WatcherSuppression(Now now, Sleep sleep)
    : now_(std::move(now)), sleep_(std::move(sleep)) {}

void WatcherSuppression::suppress_watcher_paths(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) return;
  // The texts are built before the lock is taken, which keeps the conversion and its allocations
  // out of the locked section.
  std::vector<std::string> texts;
  texts.reserve(paths.size());
  for (const auto& path : paths) texts.push_back(path_text(path));
  auto window = window_.lock_ignoring_poison();
  // The clock is read before anything changes, so that a failure leaves the previous window whole.
  const Clock::time_point until = now_() + kSuppressionWindow;
  window->paths = std::move(texts);
  window->until = until;
}

std::optional<std::string> WatcherSuppression::filter_watcher_event(
    std::string path, std::optional<std::string>& parked) {
  bool below_announced = false;
  {
    auto window = window_.lock_ignoring_poison();
    // An event arriving exactly at `until` already counts as outside the window.
    const bool active = window->until && now_() < *window->until;
    if (!active) return path;
    for (const std::string& announced : window->paths) {
      if (path_starts_with(std::string_view(path), std::string_view(announced))) {
        below_announced = true;
        break;
      }
    }
  }
  if (!below_announced) parked = std::move(path);
  return std::nullopt;
}

void WatcherSuppression::wait_watcher_suppression() {
  std::optional<Clock::time_point> until;
  {
    auto window = window_.lock_ignoring_poison();
    until = window->until;
  }
  if (!until) return;
  const Clock::time_point now = now_();
  // `until` is not reset when a window ends, so an old end time is normal here and must not become
  // a negative sleep.
  if (*until > now) sleep_(*until - now);
}

}  // namespace velmor::watcher
