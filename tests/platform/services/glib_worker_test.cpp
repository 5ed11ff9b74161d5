// The GLib worker thread: work runs there with the worker's own context, and the worker ends,
// its posted work done, even when destroyed right after the first job was posted.
#include "platform/services/glib_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace velmor::platform {
namespace {

TEST(GlibWorkerTest, RunsWorkOnItsOwnThreadAndContext) {
  GlibWorker worker;
  std::promise<std::pair<std::thread::id, bool>> seen;
  worker.post([&] {
    GMainContext* own = g_main_context_get_thread_default();
    seen.set_value({std::this_thread::get_id(), own != nullptr && own != g_main_context_default()});
  });
  auto future = seen.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const auto [thread, own_context] = future.get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_TRUE(own_context);
}

TEST(GlibWorkerTest, FinishesPostedWorkWhenDestroyedStraightAfterStarting) {
  for (int i = 0; i < 20; ++i) {
    std::atomic<bool> ran{false};
    {
      GlibWorker worker;
      worker.post([&] { ran = true; });
    }  // must neither wait forever nor drop the job
    EXPECT_TRUE(ran);
  }
}

}  // namespace
}  // namespace velmor::platform
