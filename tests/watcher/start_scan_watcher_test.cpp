// Configuring the scan watcher on a fake home with real inotify and a short quiet time: what is
// counted and reported, replacing a running watcher, and the failures that keep it running.
#include "watcher/start_scan_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "agents/fake_programs.h"
#include "base/io_error.h"
#include "platform/posix/inotify_folder_watcher.h"
#include "scan/scan_fixture.h"
#include "support/fixture_tree.h"
#include "watcher/recording_event_sink.h"

namespace velmor::watcher {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;
using testing::write_file;
using testing::write_skill;
using Texts = std::vector<std::string>;

// Drives start_scan_watcher against real folders and reads the outcome in two ways: the returned
// count of observed targets, and the events that reach the sink after files are written. A missing
// watch is shown by a pair of writes in one burst, where the event names the later path that was
// seen. The running watcher lives in the shared state, so a second configuration within a test
// replaces or keeps the first. Its debounce thread must be joined before the sink or the
// suppression goes away.
std::string event(const stdfs::path& path) {
  return "scan-sources-changed \"" + path.string() + "\"";
}

// The three folders made in SetUp, two agent folders and the library, give the base count of 3
// that the tests build on. They must exist before configuring, because missing folders are not
// observed.
class StartScanWatcherTest : public ::testing::Test {
 protected:
  // The running watcher's debounce thread uses the sink and the suppression: stop it first.
  void TearDown() override { state.running.lock_ignoring_poison()->reset(); }

  void SetUp() override {
    stdfs::create_directories(claude_skills);
    stdfs::create_directories(home / ".codex" / "skills");
    stdfs::create_directories(library);
  }

  // Wires the environment to this fixture's state, suppression and sink. Tests take a copy and
  // swap one part, such as create_watcher, to provoke a failure.
  ScanWatcherEnv env(std::chrono::nanoseconds quiet = 80ms) {
    return ScanWatcherEnv{state,
                          suppression,
                          sink,
                          library,
                          testing::fake_context(home, {{"PATH", ""}}),
                          platform::create_folder_watcher,
                          quiet};
  }
  Result<uint64_t> configure(const std::vector<stdfs::path>& projects = {}) {
    return configure_with(env(), projects);
  }
  // Returns the number of targets observed, or the error that stopped the configuration.
  Result<uint64_t> configure_with(const ScanWatcherEnv& with,
                                  const std::vector<stdfs::path>& projects) {
    std::vector<records::ScanSource> sources;
    for (const auto& project : projects) sources.push_back({project.string()});
    return start_scan_watcher(with, sources);
  }
  // Writes `first`, then `second` at once after it: one burst, so the event names `second` when
  // it is observed and `first` when it is not.
  std::string burst(const stdfs::path& first, const stdfs::path& second) {
    write_file(first, "1");
    write_file(second, "2");
    // Waits for any event at all, so the sink must be empty beforehand; an old text would end the
    // wait at once.
    EXPECT_TRUE(sink.events.wait_until([](const Texts& t) { return !t.empty(); }));
    const Texts got = sink.events.texts();
    // Leaves the sink empty for the next burst in the same test.
    sink.events.clear();
    return got.empty() ? "" : got.back();
  }

  TempDir dir;
  // Resolves links in the temporary folder's path, so that expected and reported paths are spelled
  // alike.
  stdfs::path base = stdfs::canonical(dir.path());
  stdfs::path home = base / "home";
  stdfs::path claude_skills = home / ".claude" / "skills";
  stdfs::path library = home / ".agents" / "skills";
  WatcherSuppression suppression;
  testing::RecordingEventSink sink;
  ScanWatcherState state;
};

TEST_F(StartScanWatcherTest, WithoutSourcesTheAgentFoldersAndTheLibraryAreObserved) {
  ASSERT_EQ(configure(), 3u);
  stdfs::create_directory(claude_skills / "new-skill");
  ASSERT_TRUE(sink.events.wait_for(event(claude_skills / "new-skill")));
  sink.events.clear();
  // Files the file browsers leave behind are not changes.
  EXPECT_EQ(burst(library / "a", library / "desktop.ini"), event(library / "a"));
}

TEST_F(StartScanWatcherTest, AProjectIsObservedAsItsShapeSays) {
  const stdfs::path project = base / "project";
  stdfs::create_directories(project / ".git");
  stdfs::create_directories(project / "node_modules");
  stdfs::create_directories(project / "docs");
  write_skill(project / "src" / "pdf");
  stdfs::create_directories(project / "src" / "pdf" / "refs");
  // agents 2 + library + project, src, pdf
  ASSERT_EQ(configure({project}), 6u);
  // .git is skipped and the project folder is observed non-recursively, so the second write goes
  // unseen and "a" is reported.
  EXPECT_EQ(burst(project / "a", project / ".git" / "HEAD"), event(project / "a"));
  // docs holds no skill, so it has no watch of its own.
  EXPECT_EQ(burst(project / "b", project / "docs" / "x"), event(project / "b"));
  // The skill folder pdf is observed recursively, so a file two levels below src/pdf is seen and,
  // being last, is the one reported.
  EXPECT_EQ(burst(project / "c", project / "src" / "pdf" / "refs" / "x"),
            event(project / "src" / "pdf" / "refs" / "x"));

  // A new dot folder shows through the project folder, and is observed whole once reconfigured.
  stdfs::create_directories(project / ".claude" / "skills" / "x");
  ASSERT_TRUE(sink.events.wait_for(event(project / ".claude")));
  sink.events.clear();
  // The earlier six plus .claude. The folder x has no SKILL.md yet, so it adds no target of its
  // own, but the recursive watch on .claude covers it.
  ASSERT_EQ(configure({project}), 7u);
  EXPECT_EQ(burst(project / "d", project / ".claude" / "skills" / "x" / "SKILL.md"),
            event(project / ".claude" / "skills" / "x" / "SKILL.md"));
}

TEST_F(StartScanWatcherTest, ReconfiguringReplacesTheOldWatchesAndSilencesTheOldBurst) {
  const stdfs::path project = base / "project";
  stdfs::create_directories(project);
  ASSERT_EQ(configure({project}), 4u);
  EXPECT_EQ(burst(library / "a", project / "b"), event(project / "b"));

  // A change the old watcher is still waiting to report when it is replaced is never reported.
  ASSERT_EQ(configure_with(env(400ms), {project}), 4u);
  write_file(project / "pending", "x");
  ASSERT_EQ(configure(), 3u);
  // The project is no longer a source, so its file goes unseen and the event names the library
  // file.
  EXPECT_EQ(burst(library / "c", project / "d"), event(library / "c"));
  EXPECT_EQ(sink.events.texts(), Texts{});
}

TEST_F(StartScanWatcherTest, OwnWritesInTheWindowAreDroppedAndOthersReportedAfterIt) {
  // Atomic because the test and the debounce thread both use it; the fake sleep moves it forward
  // so that the window ends without real waiting.
  std::atomic<WatcherSuppression::Clock::time_point> now{WatcherSuppression::Clock::now()};
  std::vector<WatcherSuppression::Clock::duration> slept;
  WatcherSuppression fake_clock([&] { return now.load(); },
                                [&](auto d) {
                                  slept.push_back(d);
                                  now = now.load() + d;
                                });
  ScanWatcherEnv with = env();
  // The same environment with the suppression exchanged for the one on the fake clock.
  ScanWatcherEnv suppressed{with.state,     fake_clock,          with.events,    with.library_root,
                            with.detection, with.create_watcher, with.quiet_time};
  ASSERT_EQ(configure_with(suppressed, {}), 3u);
  // Announced before the folder exists, so creating "own" is covered as well as the file written
  // into it.
  fake_clock.suppress_watcher_path(library / "own");
  write_file(library / "elsewhere", "x");
  write_file(library / "own" / "SKILL.md", "x");
  ASSERT_TRUE(sink.events.wait_for(event(library / "elsewhere")));
  // It must happen inside the test: the thread uses fake_clock, now and slept, which are locals
  // that end before TearDown runs. Joining also makes slept readable here.
  state.running.lock_ignoring_poison()->reset();  // joins the debounce thread
  EXPECT_EQ(sink.events.texts(), Texts{event(library / "elsewhere")});
  EXPECT_EQ(slept.size(), 1u);
}

TEST_F(StartScanWatcherTest, AWatcherThatCannotBeCreatedLeavesTheRunningOne) {
  ASSERT_EQ(configure(), 3u);
  ScanWatcherEnv failing = env();
  failing.create_watcher = [](platform::FolderChangeHandler) { return std::unexpected(EMFILE); };
  // The failure comes back as an error and the watcher in the state is left in place, as the
  // following write shows.
  EXPECT_EQ(configure_with(failing, {}).error().text, io_error_text(EMFILE));
  write_file(library / "still-seen", "x");
  EXPECT_TRUE(sink.events.wait_for(event(library / "still-seen")));
}

TEST_F(StartScanWatcherTest, APoisonedStateRefusesAndKeepsTheRunningWatcher) {
  ASSERT_EQ(configure(), 3u);
  try {
    // The exception unwinds through this guard, which marks the lock as poisoned. A later
    // configuration refuses it, while TearDown ignores the mark so that it can still stop the
    // watcher.
    auto held = state.running.lock();
    throw std::runtime_error("a task failed while holding the state");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(configure().error().text, "poisoned lock: another task failed inside");
  write_file(library / "still-seen", "x");
  EXPECT_TRUE(sink.events.wait_for(event(library / "still-seen")));
}

// Lets three watches through and refuses the rest with ENOSPC, the error inotify gives when the
// user's watch limit is reached. The folders below the library then go unwatched, but the library
// still counts because its root is observed.
TEST_F(StartScanWatcherTest, RunningOutOfWatchesCountsOnlyTheTargetsObserved) {
  write_skill(library / "one" / "refs");
  ScanWatcherEnv limited = env();
  limited.create_watcher = [](platform::FolderChangeHandler handler) {
    auto calls = platform::InotifyCalls::system();
    // The shared counter makes copies of this function draw on one budget. With 3 left at the
    // start, calls see 3, 2 and 1 and go through; the fourth sees 0 and fails.
    calls.add_watch = [left = std::make_shared<std::atomic<int>>(3), real = calls.add_watch](
                          int fd, const std::string& path,
                          uint32_t mask) -> platform::OsResult<int> {
      if ((*left)-- <= 0) return std::unexpected(ENOSPC);
      return real(fd, path, mask);
    };
    return platform::create_inotify_folder_watcher(std::move(handler), std::move(calls));
  };
  // Both agent folders, then the library root takes the last watch (none left below it).
  EXPECT_EQ(configure_with(limited, {}), 3u);
  write_file(library / "top", "x");
  EXPECT_TRUE(sink.events.wait_for(event(library / "top")));
  limited.create_watcher = [](platform::FolderChangeHandler handler) {
    auto calls = platform::InotifyCalls::system();
    calls.add_watch = [](int, const std::string&, uint32_t) -> platform::OsResult<int> {
      return std::unexpected(ENOSPC);
    };
    return platform::create_inotify_folder_watcher(std::move(handler), std::move(calls));
  };
  // With every watch refused the configuration still succeeds and reports 0 targets, not an error.
  EXPECT_EQ(configure_with(limited, {}), 0u);
}

}  // namespace
}  // namespace velmor::watcher
