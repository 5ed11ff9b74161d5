// Pool sizes: tasks get at least four threads so that a few slow commands never hold up the rest.
// Offered work is posted under the registry's lock, so it never reaches a pool that is joining.
#include "base/task_runtime.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor {
namespace {

size_t task_threads() { return std::max<size_t>(4, std::thread::hardware_concurrency()); }

// The runtimes not yet joined, the latest last; offered work goes to the latest.
std::mutex g_running_mutex;
std::vector<TaskRuntime*> g_running;

}  // namespace

TaskRuntime::TaskRuntime() : task_pool_(task_threads()), blocking_pool_(kBlockingThreads) {
  std::lock_guard lock(g_running_mutex);
  g_running.push_back(this);
}

TaskRuntime::~TaskRuntime() { join(); }

void TaskRuntime::spawn(std::function<void()> task) { task_pool_.post(std::move(task)); }

void TaskRuntime::join() {
  // Tasks still running may spread their work over the blocking pool until they end (a host joins
  // as soon as its input ends, often while the last command runs).
  task_pool_.join();
  {
    std::lock_guard lock(g_running_mutex);
    std::erase(g_running, this);
  }
  blocking_pool_.join();
}

bool offer_blocking_work(std::function<void()> work) {
  std::lock_guard lock(g_running_mutex);
  if (g_running.empty()) return false;
  g_running.back()->blocking_pool_.post(std::move(work));
  return true;
}

}  // namespace velmor
