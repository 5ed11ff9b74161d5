// The growing pool: threads start only as waiting work needs them and never beyond the limit,
// all work runs, and join waits for work that running work posts.
#include "base/growing_thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velmor {
namespace {

TEST(GrowingThreadPoolTest, StartsThreadsOnlyForWorkThatWaitsAndNeverBeyondTheLimit) {
  struct Case {
    std::size_t limit;
    std::size_t blocking_items;  // items that wait until released, so each holds a thread
  };
  for (const Case c : {Case{4, 0}, Case{4, 1}, Case{4, 3}, Case{4, 9}}) {
    SCOPED_TRACE(std::to_string(c.blocking_items) + " blocking items, limit " +
                 std::to_string(c.limit));
    GrowingThreadPool pool(c.limit);
    EXPECT_EQ(pool.threads(), 0u);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
    bool released = false;
    std::atomic<std::size_t> done{0};
    for (std::size_t i = 0; i < c.blocking_items; ++i) {
      pool.post([&] {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        ++done;
      });
    }
    const std::size_t busy = std::min(c.blocking_items, c.limit);
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == busy; }));
    }
    EXPECT_EQ(pool.threads(), busy);
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
    pool.join();
    EXPECT_EQ(done.load(), c.blocking_items);
    EXPECT_LE(pool.threads(), c.limit);
  }
}

TEST(GrowingThreadPoolTest, JoinRunsWorkPostedByRunningWorkAndLaterWorkIsDropped) {
  GrowingThreadPool pool(2);
  std::atomic<int> ran{0};
  // Each item posts the next, so join has to wait through the whole chain.
  std::function<void(int)> chain = [&](int left) {
    ++ran;
    if (left > 0) pool.post([&chain, left] { chain(left - 1); });
  };
  pool.post([&] { chain(20); });
  pool.join();
  EXPECT_EQ(ran.load(), 21);
  pool.post([&] { ++ran; });
  pool.join();
  EXPECT_EQ(ran.load(), 21);
}

}  // namespace
}  // namespace velmor
