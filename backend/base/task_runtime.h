// The task runtime: one pool where every task command runs as its own task, and a separate
// blocking pool for the few kinds of long blocking work, so tasks waiting on it cannot starve it.
#pragma once

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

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
    asio::post(blocking_pool_, [job] { (*job)(); });
    return done.get();
  }

  // Waits until every spawned task has finished and stops the pools.
  void join();

 private:
  asio::thread_pool task_pool_;
  asio::thread_pool blocking_pool_;
};

}  // namespace velmor
