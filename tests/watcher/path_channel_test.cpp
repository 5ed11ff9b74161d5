// The channel between the folder watcher and the debounce thread: order, repeats, the bound on
// waiting paths, deadlines and closing.
#include "watcher/path_channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace velmor::watcher {
namespace {

using namespace std::chrono_literals;
using Received = PathChannel::Received;

// Exercises the channel from the test thread, apart from one case that needs a second thread to
// close it while a receive is blocked. This helper passes the current time as the deadline, so it
// takes what is already waiting and stops at the first result that is not a path. The order it
// returns is the order of the queue.
std::vector<std::string> drain(PathChannel& channel) {
  std::vector<std::string> out;
  std::string path;
  while (channel.receive(path, PathChannel::Clock::now()) == Received::Path) out.push_back(path);
  return out;
}

TEST(PathChannelTest, KeepsOrderAndDropsOnlyARepeatOfTheLastWaitingPath) {
  PathChannel channel;
  // The second "/a" repeats the last waiting path and is dropped; the third follows "/b", so it
  // stays. The empty path is queued like any other.
  for (const char* path : {"/a", "/a", "/b", "/a", "/a", ""}) channel.send(path);
  EXPECT_EQ(drain(channel), (std::vector<std::string>{"/a", "/b", "/a", ""}));
  // Only waiting paths count: once taken, the same path is queued again.
  channel.send("/a");
  EXPECT_EQ(drain(channel), std::vector<std::string>{"/a"});
}

TEST(PathChannelTest, TooManyWaitingPathsCollapseIntoOneEmptyPath) {
  PathChannel channel;
  for (size_t i = 0; i < kMaxWaitingPaths; ++i) channel.send("/p" + std::to_string(i));
  // The queue is full here, so this send replaces everything waiting with one empty path; "/after"
  // is then queued normally behind it.
  channel.send("/one-too-many");
  channel.send("/after");
  EXPECT_EQ(drain(channel), (std::vector<std::string>{"", "/after"}));
}

TEST(PathChannelTest, ADeadlinePassesAndClosingWakesAWaitingReceiver) {
  PathChannel channel;
  std::string path;
  EXPECT_EQ(channel.receive(path, PathChannel::Clock::now() + 5ms), Received::TimedOut);
  // Closing once the channel is idle makes the close reach a receiver that is already blocked
  // without a deadline.
  std::thread closer([&] {
    while (!channel.TEST_idle()) std::this_thread::yield();
    channel.close();
  });
  EXPECT_EQ(channel.receive(path, std::nullopt), Received::Closed);
  closer.join();
  // A send after closing is ignored, so the next receive still reports Closed.
  channel.send("/late");
  EXPECT_TRUE(channel.closed());
  EXPECT_EQ(channel.receive(path, std::nullopt), Received::Closed);
}

TEST(PathChannelTest, ClosingDropsWhatWasWaiting) {
  PathChannel channel;
  channel.send("/waiting");
  channel.close();
  std::string path;
  EXPECT_EQ(channel.receive(path, std::nullopt), Received::Closed);
}

}  // namespace
}  // namespace velmor::watcher
