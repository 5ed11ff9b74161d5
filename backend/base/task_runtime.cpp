// Pool sizes: tasks get at least four threads so that a few slow commands never hold up the rest.
#include "base/task_runtime.h"

#include <algorithm>
#include <thread>

namespace velmor {
namespace {

size_t task_threads() { return std::max<size_t>(4, std::thread::hardware_concurrency()); }

}  // namespace

TaskRuntime::TaskRuntime() : task_pool_(task_threads()), blocking_pool_(8) {}

TaskRuntime::~TaskRuntime() { join(); }

void TaskRuntime::spawn(std::function<void()> task) { asio::post(task_pool_, std::move(task)); }

void TaskRuntime::join() {
  task_pool_.join();
  blocking_pool_.join();
}

}  // namespace velmor
