// The self-write suppression window on a hand-driven clock: what is dropped, parked or passed,
// how announcements replace each other, and how long the debounce thread is made to wait.
#include "watcher/watcher_suppression.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace velmor::watcher {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using Clock = WatcherSuppression::Clock;

// Checks the suppression window one call at a time on a single thread, with time held in a plain
// variable. An announcement opens a window of 1500 ms; during it the filter returns nothing and
// either drops a path or stores it in parked, and afterwards it returns the path itself. The fake
// sleep here records the duration without moving the clock, so a test that needs time to pass
// advances it by hand. A second fixture makes the clock throw, to show what a failed call leaves
// behind.
class WatcherSuppressionTest : public ::testing::Test {
 protected:
  WatcherSuppression suppression{[this] { return now; },
                                 [this](Clock::duration d) { slept.push_back(d); }};
  Clock::time_point now = Clock::time_point() + 100s;
  std::vector<Clock::duration> slept;
  std::optional<std::string> parked;

  void announce(const char* path) { suppression.suppress_watcher_path(stdfs::path(path)); }
  // An empty result means "do not report now"; whether the path was dropped or held back shows in
  // parked, which persists between calls.
  std::optional<std::string> filter(const char* path) {
    return suppression.filter_watcher_event(path, parked);
  }
};

TEST_F(WatcherSuppressionTest, NoAnnouncementPassesEverythingAndWaitsForNothing) {
  EXPECT_EQ(filter("/home/u/.claude/skills/a"), "/home/u/.claude/skills/a");
  EXPECT_EQ(parked, std::nullopt);
  suppression.wait_watcher_suppression();
  EXPECT_TRUE(slept.empty());
}

TEST_F(WatcherSuppressionTest, DuringTheWindowPathsBelowAreDroppedAndOthersParked) {
  announce("/home/u/.claude/skills/demo");
  now += 1s;
  // Paths are compared by whole components and with letter case: "demo2", "Demo" and the parent
  // folder are not covered, while a trailing or doubled slash makes no difference.
  struct Case {
    const char* path;
    bool dropped;
  } const cases[] = {
      {"/home/u/.claude/skills/demo", true},    {"/home/u/.claude/skills/demo/SKILL.md", true},
      {"/home/u/.claude/skills/demo/", true},   {"/home/u/.claude/skills//demo/x", true},
      {"/home/u/.claude/skills/demo2", false},  {"/home/u/.claude/skills", false},
      {"/home/u/.claude/skills/Demo/x", false}, {"/elsewhere/file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Preset so that the two outcomes differ: a dropped path leaves "earlier" alone, a parked one
    // overwrites it.
    parked = "earlier";
    EXPECT_EQ(filter(c.path), std::nullopt);
    EXPECT_EQ(parked, c.dropped ? std::optional<std::string>("earlier") : c.path);
  }
}

TEST_F(WatcherSuppressionTest, TheWindowEndsAfterOneAndAHalfSeconds) {
  announce("/a");
  now += 1499ms;
  EXPECT_EQ(filter("/a/x"), std::nullopt);
  // Exactly 1500 ms after the announcement the window is already over, so its end is exclusive.
  now += 1ms;
  EXPECT_EQ(filter("/a/x"), "/a/x");
  now += 500ms;
  EXPECT_EQ(filter("/b"), "/b");
  EXPECT_EQ(parked, std::nullopt);
}

TEST_F(WatcherSuppressionTest, ALaterAnnouncementReplacesTheListAndRestartsTheWindow) {
  announce("/first");
  now += 1s;
  announce("/second");
  EXPECT_EQ(filter("/first/x"), std::nullopt);
  EXPECT_EQ(parked, "/first/x");  // no longer covered: held back, not dropped
  EXPECT_EQ(filter("/second/x"), std::nullopt);
  // The dropped path leaves the parked one as it was.
  EXPECT_EQ(parked, "/first/x");
  now += 1400ms;  // 2.4 s after the first, 1.4 s after the second
  EXPECT_EQ(filter("/second/y"), std::nullopt);
}

TEST_F(WatcherSuppressionTest, AnEmptyAnnouncementChangesNothing) {
  announce("/kept");
  now += 1s;
  suppression.suppress_watcher_paths({});
  EXPECT_EQ(filter("/kept/x"), std::nullopt);
  EXPECT_EQ(parked, std::nullopt);
  // 1.6 s after the announcement. Had the empty list restarted the window, 600 ms of it would have
  // passed and the path would still be dropped.
  now += 600ms;
  EXPECT_EQ(filter("/kept/x"), "/kept/x");
}

TEST_F(WatcherSuppressionTest, WaitSleepsOnceForWhatIsLeftOfTheWindow) {
  announce("/a");
  now += 1200ms;
  suppression.wait_watcher_suppression();
  ASSERT_EQ(slept.size(), 1u);
  // 1500 ms minus the 1200 ms already gone. After the next 300 ms nothing is left, so the second
  // wait does not sleep.
  EXPECT_EQ(slept[0], Clock::duration(300ms));
  now += 300ms;
  suppression.wait_watcher_suppression();
  EXPECT_EQ(slept.size(), 1u);
}

// A clock that throws while `clock_fails` is set; it is read with the lock held, so its failure
// unwinds through the lock.
class WatcherSuppressionPoisonTest : public ::testing::Test {
 protected:
  Clock::time_point now = Clock::time_point() + 100s;
  bool clock_fails = false;
  WatcherSuppression suppression{[this] {
                                   if (clock_fails) throw std::runtime_error("clock failed");
                                   return now;
                                 },
                                 [](Clock::duration) {}};
  std::optional<std::string> parked;
};

// The throw leaves the lock marked as failed, yet the next announcement takes it and opens a
// normal window for "/b".
TEST_F(WatcherSuppressionPoisonTest, ALockLeftByAFailureIsUsedAllTheSame) {
  clock_fails = true;
  EXPECT_THROW(suppression.suppress_watcher_path("/a"), std::runtime_error);
  clock_fails = false;
  suppression.suppress_watcher_path("/b");
  EXPECT_EQ(suppression.filter_watcher_event("/b/x", parked), std::nullopt);
  EXPECT_EQ(parked, std::nullopt);
  now += 2s;
  EXPECT_EQ(suppression.filter_watcher_event("/b/x", parked), "/b/x");
}

// The clock fails before the new list takes effect, so "/a" is still the covered path: "/a/x" is
// dropped, and "/b/x" is parked as a foreign change.
TEST_F(WatcherSuppressionPoisonTest, AFailedAnnouncementLeavesThePreviousWindowWhole) {
  suppression.suppress_watcher_path("/a");
  clock_fails = true;
  EXPECT_THROW(suppression.suppress_watcher_path("/b"), std::runtime_error);
  clock_fails = false;
  EXPECT_EQ(suppression.filter_watcher_event("/a/x", parked), std::nullopt);
  EXPECT_EQ(parked, std::nullopt);
  EXPECT_EQ(suppression.filter_watcher_event("/b/x", parked), std::nullopt);
  EXPECT_EQ(parked, "/b/x");
}

}  // namespace
}  // namespace velmor::watcher
