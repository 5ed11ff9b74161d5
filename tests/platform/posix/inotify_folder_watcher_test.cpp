// The inotify folder watcher on real temporary folders: what each mode reports, folders that
// come, go and move, links, reads, the system's limits and its queue overflowing.
#include "platform/posix/inotify_folder_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>

#include "db/db_test_support.h"
#include "support/fixture_tree.h"
#include "support/text_recorder.h"

namespace velmor::platform {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::TempDir;
using testing::TextRecorder;
using testing::write_file;
using Texts = std::vector<std::string>;

constexpr std::string_view kOverflow = "<overflow>";

class InotifyFolderWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(root);
    stdfs::create_directories(sentinels);
  }

  FolderChangeHandler recording_handler() {
    return [this](OsResult<FolderChange> change) {
      if (!change) return changes.add("<error>");
      changes.add(change->paths.empty() ? std::string(kOverflow) : change->paths.front().string());
    };
  }

  void start(InotifyCalls calls = InotifyCalls::system()) {
    auto created = create_inotify_folder_watcher(recording_handler(), std::move(calls));
    ASSERT_TRUE(created) << created.error();
    watcher = std::move(*created);
    ASSERT_TRUE(watcher->watch(sentinels, WatchMode::NonRecursive));
  }

  // Writes a sentinel file and waits for it: the system reports the changes of one watcher in
  // the order they happened, so everything before the sentinel has been handled by then. Returns
  // what was reported before it, repeats in a row taken once, and forgets it.
  Texts settle() {
    const std::string sentinel = (sentinels / std::to_string(++sentinel_count)).string();
    write_file(sentinel, "");
    EXPECT_TRUE(changes.wait_for(sentinel)) << "the sentinel never arrived";
    Texts before;
    for (const std::string& text : changes.texts()) {
      if (text == sentinel) break;
      // Later pieces of an earlier sentinel's write.
      if (text.starts_with(sentinels.string() + "/")) continue;
      // One write reports its pieces (creation, modification, close) once per read of the queue.
      if (before.empty() || before.back() != text) before.push_back(text);
    }
    changes.clear();
    return before;
  }

  static bool reported(const Texts& texts, const stdfs::path& path) {
    return std::find(texts.begin(), texts.end(), path.string()) != texts.end();
  }

  TempDir dir;
  stdfs::path base = stdfs::canonical(dir.path());
  stdfs::path root = base / "watched";
  stdfs::path outside = base / "outside";
  stdfs::path sentinels = base / "sentinels";
  int sentinel_count = 0;
  TextRecorder changes;
  std::unique_ptr<FolderWatcher> watcher;
};

TEST_F(InotifyFolderWatcherTest, RecursiveFollowsTheTreeAsFoldersComeMoveAndGo) {
  stdfs::create_directories(root / "a" / "b" / "c");
  stdfs::create_directories(outside / "m" / "deep");
  start();
  ASSERT_TRUE(watcher->watch(root, WatchMode::Recursive));

  write_file(root / "a" / "b" / "c" / "f1", "x");
  EXPECT_TRUE(reported(settle(), root / "a" / "b" / "c" / "f1"));

  stdfs::create_directory(root / "new");
  EXPECT_EQ(settle(), Texts{(root / "new").string()});
  write_file(root / "new" / "f2", "x");
  EXPECT_TRUE(reported(settle(), root / "new" / "f2"));

  stdfs::rename(outside / "m", root / "m");
  EXPECT_EQ(settle(), Texts{(root / "m").string()});
  write_file(root / "m" / "deep" / "f3", "x");
  EXPECT_TRUE(reported(settle(), root / "m" / "deep" / "f3"));

  // Moved away: its changes are no longer reported, not even under its old path.
  stdfs::rename(root / "a", outside / "a2");
  EXPECT_TRUE(reported(settle(), root / "a"));
  write_file(outside / "a2" / "b" / "c" / "f4", "x");
  EXPECT_EQ(settle(), Texts{});

  // Deleted and made again: the new folder is observed.
  stdfs::remove_all(root / "m" / "deep");
  EXPECT_TRUE(reported(settle(), root / "m" / "deep"));
  stdfs::create_directory(root / "m" / "deep");
  EXPECT_EQ(settle(), Texts{(root / "m" / "deep").string()});
  write_file(root / "m" / "deep" / "f5", "x");
  EXPECT_TRUE(reported(settle(), root / "m" / "deep" / "f5"));
}

TEST_F(InotifyFolderWatcherTest, NonRecursiveSeesOnlyItsOwnEntries) {
  stdfs::create_directories(root / "sub");
  start();
  ASSERT_TRUE(watcher->watch(root, WatchMode::NonRecursive));
  write_file(root / "sub" / "inner", "x");
  write_file(root / "own", "x");
  stdfs::create_directory(root / "later");
  write_file(root / "later" / "inner", "x");
  const Texts seen = settle();
  EXPECT_TRUE(reported(seen, root / "own"));
  EXPECT_TRUE(reported(seen, root / "later"));
  for (const std::string& text : seen) EXPECT_EQ(text.find("inner"), std::string::npos) << text;
}

TEST_F(InotifyFolderWatcherTest, ReadingAndListingReportNothing) {
  write_file(root / "skill" / "SKILL.md", "# s\n");
  start();
  ASSERT_TRUE(watcher->watch(root, WatchMode::Recursive));
  for (int i = 0; i < 3; ++i) {
    std::ifstream in(root / "skill" / "SKILL.md");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "# s\n");
  }
  for (const auto& entry : stdfs::recursive_directory_iterator(root)) (void)entry.status();
  EXPECT_EQ(settle(), Texts{});
}

TEST_F(InotifyFolderWatcherTest, OnlyTheTargetsOwnLinkIsFollowed) {
  stdfs::create_directories(outside / "inner");
  stdfs::create_directories(base / "real" / "sub");
  make_link(outside, root / "link-out");
  make_link(base / "real", base / "linked-target");
  start();
  ASSERT_TRUE(watcher->watch(root, WatchMode::Recursive));
  ASSERT_TRUE(watcher->watch(base / "linked-target", WatchMode::Recursive));

  write_file(outside / "inner" / "f", "x");
  write_file(outside / "g", "x");
  write_file(base / "real" / "sub" / "f", "x");
  // Reported under the path the target was given as.
  EXPECT_EQ(settle(), Texts{(base / "linked-target" / "sub" / "f").string()});
}

TEST_F(InotifyFolderWatcherTest, AFolderThatIsNotThereOrIsAFileIsRefused) {
  write_file(base / "a-file", "x");
  start();
  EXPECT_EQ(watcher->watch(base / "missing", WatchMode::Recursive).error(), ENOENT);
  EXPECT_EQ(watcher->watch(base / "a-file", WatchMode::NonRecursive).error(), ENOTDIR);
}

TEST_F(InotifyFolderWatcherTest, RunningOutOfWatchesKeepsWhatIsWatchedAndLogsOnce) {
  for (const char* name : {"a", "b", "c", "d", "e"}) stdfs::create_directories(root / name / "x");
  db::testing::LogRecorder log("velmor_lib::watcher");
  std::atomic<int> allowed = 4;  // the sentinel folder, the root and two folders below it
  InotifyCalls calls = InotifyCalls::system();
  calls.add_watch = [&, real = calls.add_watch](int fd, const std::string& path,
                                                uint32_t mask) -> OsResult<int> {
    if (allowed-- <= 0) return std::unexpected(ENOSPC);
    return real(fd, path, mask);
  };
  start(calls);
  EXPECT_TRUE(watcher->watch(root, WatchMode::Recursive));
  EXPECT_EQ(watcher->watch(outside.parent_path(), WatchMode::NonRecursive).error(), ENOSPC);
  stdfs::create_directory(root / "later");  // a folder made later cannot be watched either
  EXPECT_EQ(log.messages().size(), 1u);

  write_file(root / "top-level", "x");
  const Texts seen = settle();
  EXPECT_TRUE(reported(seen, root / "top-level"));
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(InotifyFolderWatcherTest, AnOverflowingQueueIsReportedAsAnEmptyChange) {
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  size_t limit = 16384;
  limit_file >> limit;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> first = true;
  auto created = create_inotify_folder_watcher(
      [&](OsResult<FolderChange> change) {
        // Holding the first change keeps the thread from reading while the queue fills.
        if (first.exchange(false)) released.wait();
        if (change && change->paths.empty()) changes.add(std::string(kOverflow));
      },
      InotifyCalls::system());
  ASSERT_TRUE(created);
  watcher = std::move(*created);
  ASSERT_TRUE(watcher->watch(root, WatchMode::NonRecursive));
  // Each new empty file gives a creation and a close after writing; one read may already have
  // taken up to 2,048 events off the queue before the thread stopped in the handler.
  for (size_t i = 0; i < limit / 2 + 1200; ++i) {
    const int fd = open((root / std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  release.set_value();
  EXPECT_TRUE(changes.wait_for(std::string(kOverflow)));
}

}  // namespace
}  // namespace velmor::platform
