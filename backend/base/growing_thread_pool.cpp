// The pool's threads take work until the queue is empty and the pool is joining.
#include "base/growing_thread_pool.h"

namespace velmor {

void GrowingThreadPool::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (joined_) return;
  queue_.push_back(std::move(work));
  if (queue_.size() > idle_ && live_ < max_threads_) {
    // The new thread waits for this lock before it looks at the queue.
    threads_.emplace_back([this] { work_loop(); });
    ++live_;
  } else {
    wake_.notify_one();
  }
}

void GrowingThreadPool::work_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return !queue_.empty() || joining_; });
    --idle_;
    if (queue_.empty()) {  // joining, and nothing is left
      --live_;
      return;
    }
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    work = nullptr;  // what the work held goes before the lock is taken again
    lock.lock();
  }
}

void GrowingThreadPool::join() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    if (joined_) return;
    joining_ = true;
    wake_.notify_all();
  }
  // Work running now may post more work, and even start a thread; take the threads until no new
  // one appears.
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (threads.size() == threads_.size()) {
        joined_ = true;
        break;
      }
      for (std::size_t i = threads.size(); i < threads_.size(); ++i) {
        threads.push_back(std::move(threads_[i]));
      }
    }
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  }
  std::lock_guard lock(mutex_);
  threads_.clear();
}

std::size_t GrowingThreadPool::threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

}  // namespace velmor
