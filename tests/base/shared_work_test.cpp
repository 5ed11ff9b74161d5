// Numbered jobs shared with the blocking pool: each index runs once, slots are never shared,
// a stop holds back what comes after it, and the caller finishes even when no helper comes.
#include "base/shared_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "base/task_runtime.h"

namespace velmor {
namespace {

TEST(SharedWorkTest, EveryIndexRunsOnceAndNoSlotRunsTwoJobsAtOnce) {
  for (const bool with_runtime : {false, true}) {
    SCOPED_TRACE(with_runtime ? "with a runtime" : "without a runtime");
    std::optional<TaskRuntime> runtime;
    if (with_runtime) runtime.emplace();
    constexpr size_t kCount = 500;
    constexpr size_t kHelpers = 3;
    std::vector<std::atomic<int>> runs(kCount);
    std::vector<std::atomic<int>> busy(kHelpers + 1);
    std::atomic<bool> overlapped{false};
    run_shared_work(kCount, kHelpers, [&](size_t index, size_t slot) {
      if (slot > kHelpers || busy[slot]++ != 0) overlapped = true;
      ++runs[index];
      --busy[slot];
      return true;
    });
    EXPECT_FALSE(overlapped);
    for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  }
}

TEST(SharedWorkTest, AStopHoldsBackLaterIndicesOnly) {
  TaskRuntime runtime;
  constexpr size_t kCount = 300;
  constexpr size_t kStop = 120;
  std::vector<std::atomic<int>> runs(kCount);
  run_shared_work(kCount, 3, [&](size_t index, size_t) {
    ++runs[index];
    return index != kStop;
  });
  for (size_t i = 0; i <= kStop; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
  // Alone, the caller never gets past the stop.
  std::vector<size_t> alone;
  run_shared_work(kCount, 0, [&](size_t index, size_t slot) {
    EXPECT_EQ(slot, 0u);
    alone.push_back(index);
    return index != kStop;
  });
  EXPECT_EQ(alone.size(), kStop + 1);
  EXPECT_EQ(alone.back(), kStop);
}

TEST(SharedWorkTest, TheCallerFinishesWhileThePoolIsBusy) {
  TaskRuntime runtime;
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int blocked = 0;
  for (size_t i = 0; i < TaskRuntime::kBlockingThreads; ++i) {
    ASSERT_TRUE(offer_blocking_work([&] {
      std::unique_lock lock(mutex);
      ++blocked;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    }));
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return blocked == TaskRuntime::kBlockingThreads; }));
  }
  std::set<size_t> slots;
  size_t runs = 0;
  run_shared_work(50, 7, [&](size_t, size_t slot) {
    slots.insert(slot);  // only the caller runs: no helper can start
    ++runs;
    return true;
  });
  EXPECT_EQ(runs, 50u);
  EXPECT_EQ(slots, std::set<size_t>{0});
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
}

TEST(SharedWorkTest, AnExceptionStopsTheRestAndReachesTheCaller) {
  TaskRuntime runtime;
  for (const size_t helpers : {0, 3}) {
    SCOPED_TRACE(helpers);
    std::atomic<size_t> highest{0};
    EXPECT_THROW(
        run_shared_work(200, helpers,
                        [&](size_t index, size_t) {
                          if (index == 10) throw std::runtime_error("job failed");
                          size_t seen = highest.load();
                          while (index > seen && !highest.compare_exchange_weak(seen, index)) {
                          }
                          return true;
                        }),
        std::runtime_error);
    if (helpers == 0) {
      EXPECT_EQ(highest.load(), 9u);  // alone, nothing after the failure starts
    }
  }
}

// A host joins its runtime as soon as its input ends, often while the last command still runs:
// that command keeps its helpers.
TEST(SharedWorkTest, ATaskRunningWhileTheRuntimeJoinsStillGetsHelpers) {
  TaskRuntime runtime;
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<bool> offered{false};
  std::atomic<bool> ran{false};
  runtime.spawn([&] {
    released.wait();
    offered = offer_blocking_work([&] { ran = true; });
  });
  std::thread joiner([&] { runtime.join(); });
  // No hook tells when the joiner is inside join(); this pause lets it get there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  go.set_value();
  joiner.join();
  EXPECT_TRUE(offered.load());
  EXPECT_TRUE(ran.load());
}

TEST(SharedWorkTest, NoRuntimeNoHelpers) {
  EXPECT_FALSE(offer_blocking_work([] {}));
  TaskRuntime runtime;
  EXPECT_TRUE(offer_blocking_work([] {}));
  runtime.join();
  EXPECT_FALSE(offer_blocking_work([] {}));
}

}  // namespace
}  // namespace velmor
