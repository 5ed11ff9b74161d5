// The PATH search with kept folder listings: what it finds right after the folders changed, and
// when a listing may be kept at all.
#include "agents/path_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "agents/fake_programs.h"
#include "support/fixture_tree.h"

namespace velmor::agents {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::TempDir;
using testing::write_program;

// The coarse clock stands still between kernel ticks, and Linux file systems generally stamp files
// from it, so its value can be compared with a folder's times. The seconds are widened to 64 bits
// before the multiplication so that the nanosecond total does not overflow.
int64_t coarse_now_ns() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Waits until a listing of `folder` read now may be kept: the clock has moved past the folder's
// last change.
void wait_until_listing_keepable(const stdfs::path& folder) {
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // The later of the two times counts, because a modification time can be set back by a program
  // while the change time still moves forward.
  const int64_t changed =
      std::max(int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
               int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polls the same rule the search is tested against. The five second bound turns a clock that
  // does not pass the folder's time into a failure instead of a hang. A failed assertion returns
  // from this helper, not from the test that called it.
  while (!listing_may_be_kept(changed, coarse_now_ns())) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up);
    std::this_thread::yield();
  }
}

class PathSearchTest : public ::testing::Test {
 protected:
  // The path is captured by value, so the lookup stays valid after the argument is gone. Every
  // other variable reads as unset.
  EnvLookup env_with_path(std::string path) {
    return [path](std::string_view name) -> std::optional<std::string> {
      if (name == "PATH") return path;
      return std::nullopt;
    };
  }
  // Builds a new PathSearch for each call, so `cache` is what carries listings from one call to
  // the next.
  std::optional<std::string> find(std::string_view name, const std::string& path) {
    auto found = PathSearch(env_with_path(path), &cache).find(name);
    if (!found) return std::nullopt;
    return found->path;
  }

  // `dir` has to be declared before the paths made from it, since members are initialised in this
  // order. Each test gets its own fixture and so starts with an empty cache.
  TempDir dir;
  stdfs::path bin = dir / "bin";
  stdfs::path other = dir / "other";
  PathFolderCache cache;
};

// Each step changes the folders right after a listing was kept, and the search must see it at
// once, as asking for each name would.
TEST_F(PathSearchTest, ChangesRightAfterAKeptListingAreSeen) {
  write_program(bin / "claude", "echo 1");
  write_program(other / "codex", "echo 1");
  const std::string path = bin.string() + ":" + other.string();

  // The steps build on each other and must stay in this order. The codex added to `bin` hides the
  // one in `other`, and removing it uncovers that one again. The gemini link then points at
  // `other`/codex, which the following step deletes to leave the link dangling.
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* program;
    std::optional<stdfs::path> want;
  } const steps[] = {
      {"found where it was listed", [] {}, "claude", bin / "claude"},
      {"a program installed after the listing",
       [&] { write_program(bin / "codex", "echo 2"); }, "codex", bin / "codex"},
      {"a program removed after the listing", [&] { stdfs::remove(bin / "codex"); }, "codex",
       other / "codex"},
      {"a program replaced by a folder",
       [&] {
         stdfs::remove(bin / "claude");
         stdfs::create_directory(bin / "claude");
       },
       "claude", std::nullopt},
      {"a link to a program", [&] { make_link(other / "codex", bin / "gemini"); }, "gemini",
       bin / "gemini"},
      {"a link left dangling", [&] { stdfs::remove(other / "codex"); }, "gemini", std::nullopt},
      {"only the .cmd form", [&] { write_program(other / "kimi.cmd", "echo 3"); }, "kimi",
       other / "kimi.cmd"},
      {"the folder replaced by another at the same path",
       [&] {
         // The path stays the same while the folder behind it becomes a different one, since
         // write_program creates a new `bin`. The search must find the kimi in the new folder,
         // ahead of the kimi.cmd that the previous step put in `other`.
         stdfs::rename(bin, dir / "old-bin");
         write_program(bin / "kimi", "echo 4");
       },
       "kimi", bin / "kimi"},
      {"the folder gone", [&] { stdfs::remove_all(bin); }, "kimi", other / "kimi.cmd"},
  };
  // The order inside a step matters: wait until listings may be kept, search once to fill the
  // cache, change the folders, search again. Without the wait the first search might keep nothing,
  // and the step would pass without trying an outdated listing.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const stdfs::path& folder : {bin, other}) {
      if (stdfs::exists(folder)) wait_until_listing_keepable(folder);
    }
    // A name that is in no folder cannot end the search early at `bin`, so `other` is looked at as
    // well before the change.
    find("none-of-these", path);
    step.change();
    const auto found = find(step.program, path);
    if (!step.want) {
      EXPECT_EQ(found, std::nullopt);
    } else {
      EXPECT_EQ(found, step.want->string());
    }
  }
  // Shows that listings were really kept. A search that kept none would give the right answers
  // above too.
  EXPECT_GE(cache.size(), 1u);
}

TEST_F(PathSearchTest, SameAnswersWithAndWithoutKeptListings) {
  write_program(bin / "trae", "echo 1");
  write_program(bin / "trae.exe", "echo 1");
  write_program(other / "qoder.bat", "echo 1");
  stdfs::create_directories(other / "warp");
  write_program(other / "grok", "echo 1");
  write_program(dir / "work" / "pi", "echo 1");
  wait_until_listing_keepable(bin);
  wait_until_listing_keepable(other);
  // The four values cover two plain folders, the same folders reversed with extra slashes, a
  // missing folder followed by an empty entry, and an entry that is a program file instead of a
  // folder.
  const std::string paths[] = {
      bin.string() + ":" + other.string(),
      other.string() + "/:" + bin.string() + "//",
      (dir / "missing").string() + "::" + other.string(),
      (bin / "trae").string() + ":" + bin.string(),
  };
  const char* names[] = {"trae", "qoder", "warp", "grok", "pi", "", ".", "..", "bin/trae",
                         "absent"};
  // An empty PATH entry means the current folder, so the test moves to `work`, where "pi" lives.
  // That program can be reached only through the "::" in the third path.
  const stdfs::path before = stdfs::current_path();
  stdfs::current_path(dir / "work");
  for (const std::string& path : paths) {
    for (const char* name : names) {
      SCOPED_TRACE(path + " " + name);
      // The search without a cache serves as the reference, so no expected paths are written out
      // here. The test asks for equal answers, whatever they are.
      const auto plain = PathSearch(env_with_path(path), nullptr).find(name);
      // Twice: once reading the folders, once from what was kept.
      for (int round = 0; round < 2; ++round) {
        const auto kept = PathSearch(env_with_path(path), &cache).find(name);
        EXPECT_EQ(kept.has_value(), plain.has_value());
        if (kept && plain) {
          EXPECT_EQ(kept->path, plain->path);
        }
      }
    }
  }
  stdfs::current_path(before);
}

TEST_F(PathSearchTest, EmptyEntryFollowsTheCurrentFolder) {
  write_program(bin / "trae", "echo 1");
  stdfs::create_directories(other);
  wait_until_listing_keepable(bin);
  wait_until_listing_keepable(other);
  const stdfs::path before = stdfs::current_path();
  stdfs::current_path(bin);
  // The path ":" holds two empty entries, and a hit through one gives the bare name "trae" without
  // a folder. The same cache serves both searches, so a listing of `bin` remembered for the empty
  // entry would wrongly answer after the move to `other`.
  EXPECT_EQ(find("trae", ":"), "trae");
  stdfs::current_path(other);
  EXPECT_EQ(find("trae", ":"), std::nullopt);
  stdfs::current_path(before);
}

// A listing read in the same tick as the last change could miss a later change with the same time.
// With a change at 100 s + 5 ns, a read 4 ms later may be kept. A change time of exactly 100 s may
// come from a file system that stores coarse times, so 101 s + 999 ns is still too early and 102 s
// is the first accepted read shown.
TEST(ListingMayBeKeptTest, OnlyWhenLaterChangesMustCarryALaterTime) {
  constexpr int64_t kSecond = 1'000'000'000;
  struct Case {
    const char* name;
    int64_t changed;
    int64_t read_at;
    bool want;
  } const cases[] = {
      {"changed a tick before the read", 100 * kSecond + 5, 100 * kSecond + 4'000'005, true},
      {"changed in the tick of the read", 100 * kSecond + 5, 100 * kSecond + 5, false},
      {"clock behind the change", 100 * kSecond + 5, 100 * kSecond, false},
      {"whole seconds, read within two seconds", 100 * kSecond, 101 * kSecond + 999, false},
      {"whole seconds, read two seconds later", 100 * kSecond, 102 * kSecond, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(listing_may_be_kept(c.changed, c.read_at), c.want);
  }
}

}  // namespace
}  // namespace velmor::agents
