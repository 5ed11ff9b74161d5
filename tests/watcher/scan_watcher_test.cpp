// Forwarding folder changes and debouncing them into one event, with a short quiet time and a
// hand-driven suppression clock.
#include "watcher/scan_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "watcher/recording_event_sink.h"

namespace velmor::watcher {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using Clock = WatcherSuppression::Clock;
using Texts = std::vector<std::string>;

// Tests the two halves of the watcher separately: the handler that turns a folder change into at
// most one path on a channel, and the loop that turns paths from a channel into events. The second
// half runs on a real thread with real quiet times, while the suppression window follows a clock
// the test sets. Tests send paths, wait for the event text in the sink, and join the thread before
// they read what it slept.
constexpr auto kShortQuiet = 60ms;

// Builds the text the sink records for one event. The path goes in unescaped, so it must hold no
// character that JSON escapes, such as a quote or a backslash.
std::string event(std::string_view path) {
  return "scan-sources-changed \"" + std::string(path) + "\"";
}

// The ignored names match in any letter case and against the last path component alone, so
// "/p/desktop.ini/inner" is sent. A change without paths stands for an overflow and sends one
// empty path, while an error sends nothing. The byte 0xFF is not valid UTF-8 and arrives as
// U+FFFD, the bytes EF BF BD.
TEST(ForwardWatcherEventTest, SendsTheFirstChangeThatIsNotAFileBrowsersLeaveBehind) {
  struct Case {
    const char* name;
    platform::OsResult<platform::FolderChange> change;
    Texts sent;
  } const cases[] = {
      {"a change", platform::FolderChange{{"/p/SKILL.md"}}, {"/p/SKILL.md"}},
      {"desktop.ini alone", platform::FolderChange{{"/p/desktop.ini"}}, {}},
      {"other such files", platform::FolderChange{{"/p/.DS_Store", "/p/Thumbs.DB", "/p/._x"}}, {}},
      {"the first other path",
       platform::FolderChange{{"/p/DESKTOP.INI", "/p/a", "/p/b"}},
       {"/p/a"}},
      {"a folder named like one is still content",
       platform::FolderChange{{"/p/desktop.ini/inner"}},
       {"/p/desktop.ini/inner"}},
      {"an overflow", platform::FolderChange{}, {""}},
      {"an error", std::unexpected(EIO), {}},
      {"bytes that are not UTF-8",
       platform::FolderChange{{stdfs::path("/p/\xff")}},
       {"/p/\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh channel per case, since a leftover path would count for the next one.
    auto channel = std::make_shared<PathChannel>();
    forward_watcher_event(channel)(c.change);
    Texts sent;
    std::string path;
    while (channel->receive(path, PathChannel::Clock::now()) == PathChannel::Received::Path) {
      sent.push_back(path);
    }
    EXPECT_EQ(sent, c.sent);
  }
}

// The debounce thread on its own channel, with the suppression on a clock the test moves.
class DebounceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    thread =
        std::thread([this] { scan_watcher_debounce(channel, suppression, sink, kShortQuiet); });
  }
  void TearDown() override { stop(); }

  // Runs twice when a test calls it before TearDown; closing again is harmless and joinable()
  // guards the second join. The thread must end before the members it uses are destroyed.
  void stop() {
    channel.close();
    if (thread.joinable()) thread.join();
  }
  // Waits until everything sent has been handled and the thread waits for the next burst.
  void wait_idle() {
    while (!channel.TEST_idle()) std::this_thread::sleep_for(1ms);
  }

  // Atomic because the test moves it while the debounce thread reads it.
  std::atomic<Clock::time_point> now{Clock::time_point() + 100s};
  std::vector<Clock::duration> slept;  // touched only by the debounce thread until it is joined
  WatcherSuppression suppression{[this] { return now.load(); },
                                 [this](Clock::duration d) {
                                   // The fake sleep moves the clock by the requested time, so the
                                   // window is over when it returns and no real time passes.
                                   slept.push_back(d);
                                   now = now.load() + d;
                                 }};
  PathChannel channel;
  testing::RecordingEventSink sink;
  std::thread thread;
};

TEST_F(DebounceTest, ABurstGivesOneEventWithItsLastPathAfterTheQuietTime) {
  Clock::time_point last_sent;
  for (int i = 1; i <= 5; ++i) {
    channel.send("/s/" + std::to_string(i));
    last_sent = Clock::now();
    // 20 ms between sends against a quiet time of 60 ms, so the burst stays open until after
    // "/s/5".
    std::this_thread::sleep_for(kShortQuiet / 3);  // each change restarts the quiet time
  }
  ASSERT_TRUE(sink.events.wait_for(event("/s/5")));
  // Gives a wrongly split burst the chance to show a second event before the texts are compared.
  wait_idle();
  stop();
  EXPECT_EQ(sink.events.texts(), Texts{event("/s/5")});
  EXPECT_GE(sink.times().at(0) - last_sent, kShortQuiet);
  EXPECT_TRUE(slept.empty());
}

TEST_F(DebounceTest, EachQuietBurstIsReportedOnItsOwn) {
  channel.send("/first");
  ASSERT_TRUE(sink.events.wait_for(event("/first")));
  // Sent once the first event has arrived, so the two paths cannot merge into one burst.
  channel.send("/second");
  ASSERT_TRUE(sink.events.wait_for(event("/second")));
  EXPECT_EQ(sink.events.texts(), (Texts{event("/first"), event("/second")}));
}

// The window lasts 1500 ms and 1 s of it has passed, so the thread sleeps the remaining 500 ms
// before it reports the parked path. The own write that comes last is dropped and does not
// displace that path.
TEST_F(DebounceTest, DuringTheWindowOwnWritesAreDroppedAndOtherChangesWaitForItsEnd) {
  suppression.suppress_watcher_path(stdfs::path("/agent/skills/demo"));
  now = now.load() + 1s;
  channel.send("/agent/skills/demo/SKILL.md");
  channel.send("/project/elsewhere");
  channel.send("/agent/skills/demo/more");
  ASSERT_TRUE(sink.events.wait_for(event("/project/elsewhere")));
  wait_idle();
  stop();
  EXPECT_EQ(sink.events.texts(), Texts{event("/project/elsewhere")});
  EXPECT_EQ(slept, std::vector<Clock::duration>{500ms});
}

// With nothing parked there is nothing to report after the window, so the thread does not sleep
// for it either. Two seconds later the window is over and the path passes directly.
TEST_F(DebounceTest, OnlyOwnWritesDuringTheWindowGiveNoEvent) {
  suppression.suppress_watcher_path(stdfs::path("/agent/skills/demo"));
  channel.send("/agent/skills/demo");
  channel.send("/agent/skills/demo/SKILL.md");
  wait_idle();
  // After the window the same path is an ordinary change.
  now = now.load() + 2s;
  channel.send("/agent/skills/demo/SKILL.md");
  ASSERT_TRUE(sink.events.wait_for(event("/agent/skills/demo/SKILL.md")));
  stop();
  EXPECT_EQ(sink.events.texts(), Texts{event("/agent/skills/demo/SKILL.md")});
  EXPECT_TRUE(slept.empty());
}

// The clock has not moved since the announcement, so the whole 1500 ms is slept.
TEST_F(DebounceTest, AChangeElsewhereDuringTheWindowIsReportedWhenItEnds) {
  suppression.suppress_watcher_path(stdfs::path("/own"));
  channel.send("/parked");
  ASSERT_TRUE(sink.events.wait_for(event("/parked")));
  stop();
  EXPECT_EQ(slept, std::vector<Clock::duration>{1500ms});
}

TEST_F(DebounceTest, ClosingDuringTheQuietTimeEndsWithoutAnEvent) {
  channel.send("/pending");
  // Comes right after the send, well inside the 60 ms quiet time; the thread ends and the path is
  // discarded.
  stop();
  EXPECT_EQ(sink.events.texts(), Texts{});
}

TEST_F(DebounceTest, AnOverflowIsReportedAsAnEmptyPath) {
  channel.send("");
  ASSERT_TRUE(sink.events.wait_for("scan-sources-changed \"\""));
}

}  // namespace
}  // namespace velmor::watcher
