// The task runtime: one pool where every task command runs as its own task, and a separate
// blocking pool for the few kinds of long blocking work, so tasks waiting on it cannot starve it.
// Long blocking work may also offer parts of itself to the blocking pool of the running program
// (offer_blocking_work), which it can just as well do itself: it never waits for them to start.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include "base/growing_thread_pool.h"

namespace velmor {

class TaskRuntime {
 public:
  TaskRuntime();
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Starts `task` on the task pool.
  void spawn(std::function<void()> task);

  // Runs `work` on the blocking pool and waits for its result on the calling thread.
  // Requires: the caller holds no lock that the work needs.
  template <class F>
  std::invoke_result_t<F> run_blocking(F&& work) {
    using R = std::invoke_result_t<F>;
    auto job = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    std::future<R> done = job->get_future();
    blocking_pool_.post([job] { (*job)(); });
    return done.get();
  }

  // Waits until every spawned task has finished and stops the pools. Work offered by then is
  // done; work offered later is declined.
  void join();

  // Threads of the blocking pool, at most (both pools start their threads as work arrives).
  static constexpr size_t kBlockingThreads = 8;

 private:
  friend bool offer_blocking_work(std::function<void()> work);

  GrowingThreadPool task_pool_;
  GrowingThreadPool blocking_pool_;
};

// Offers `work` to the blocking pool of the running program (the latest TaskRuntime not yet
// joined) and returns true; returns false, dropping `work`, when there is none. Offered work may
// start late or, once the runtime is joining, never: nothing may wait for it to start.
bool offer_blocking_work(std::function<void()> work);

}  // namespace velmor
