// run_shared_work: one counter hands out indices; helpers join only while the caller is still
// handing them out, and the caller waits for the helpers that joined.
#include "base/shared_work.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "base/task_runtime.h"

namespace velmor {
namespace {

struct Shared {
  const std::function<bool(size_t, size_t)>* job = nullptr;  // valid while not closed
  size_t count = 0;
  std::atomic<size_t> next{0};
  std::atomic<size_t> stop_above{std::numeric_limits<size_t>::max()};

  std::mutex mutex;  // guards what follows
  std::condition_variable helpers_done;
  size_t active_helpers = 0;
  size_t next_slot = 1;
  bool closed = false;
  std::exception_ptr failure;

  // Takes indices until none is left; false when a job asked to stop or threw.
  void work(size_t slot) {
    while (true) {
      const size_t index = next.fetch_add(1);
      if (index >= count || index > stop_above.load()) return;
      bool go_on = false;
      try {
        go_on = (*job)(index, slot);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
      }
      if (!go_on) lower_stop(index);
    }
  }

  void lower_stop(size_t index) {
    size_t current = stop_above.load();
    while (index < current && !stop_above.compare_exchange_weak(current, index)) {
    }
  }
};

}  // namespace

void run_shared_work(size_t count, size_t helpers,
                     const std::function<bool(size_t index, size_t slot)>& job) {
  auto shared = std::make_shared<Shared>();
  shared->job = &job;
  shared->count = count;
  for (size_t i = 0; i < helpers && i + 1 < count; ++i) {
    const bool offered = offer_blocking_work([shared] {
      size_t slot = 0;
      {
        std::lock_guard lock(shared->mutex);
        if (shared->closed) return;
        ++shared->active_helpers;
        slot = shared->next_slot++;
      }
      shared->work(slot);
      std::lock_guard lock(shared->mutex);
      --shared->active_helpers;
      shared->helpers_done.notify_all();
    });
    if (!offered) break;
  }
  shared->work(0);
  std::unique_lock lock(shared->mutex);
  shared->closed = true;
  shared->helpers_done.wait(lock, [&] { return shared->active_helpers == 0; });
  if (shared->failure) std::rethrow_exception(shared->failure);
}

namespace {

// The cores this process may run on (a CPU set or a container can allow fewer than the machine
// has), else the machine's.
size_t usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<size_t>(std::max(1, CPU_COUNT(&allowed)));
  }
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace

size_t helpers_for_spare_cores() {
  return std::min(usable_cores(), TaskRuntime::kBlockingThreads) - 1;
}

}  // namespace velmor
