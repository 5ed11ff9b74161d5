// A pool of up to a fixed number of threads that starts them as work arrives rather than all at
// once: a process that answers one command and ends should not pay for threads it never used.
// A new thread starts when work is posted and more work waits than threads are idle.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmor {

class GrowingThreadPool {
 public:
  explicit GrowingThreadPool(std::size_t max_threads) : max_threads_(max_threads) {}
  ~GrowingThreadPool() { join(); }
  GrowingThreadPool(const GrowingThreadPool&) = delete;
  GrowingThreadPool& operator=(const GrowingThreadPool&) = delete;

  // Queues `work`; it runs on one of the pool's threads. Work posted once join() has returned is
  // dropped.
  void post(std::function<void()> work);

  // Waits until all work, including work posted meanwhile, has run, then ends the threads.
  void join();

  // Threads started so far.
  std::size_t threads() const;

 private:
  void work_loop();

  const std::size_t max_threads_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t live_ = 0;  // threads started and not ended
  std::size_t idle_ = 0;  // threads waiting for work
  bool joining_ = false;
  bool joined_ = false;
};

}  // namespace velmor
