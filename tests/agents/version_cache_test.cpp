// The "--version" answer cache: an unchanged program is not started again, any change to the
// file its path leads to asks it again, only finished answers are kept, and the detection of the
// running program uses it.
#include "agents/version_cache.h"

#include <gtest/gtest.h>

#include "agents/detection.h"
#include "agents/fake_programs.h"
#include "support/fixture_tree.h"

namespace velmor::agents {
namespace {

namespace stdfs = std::filesystem;
using platform::ProcessOutcome;
using testing::make_link;
using testing::read_text;
using testing::set_mtime;
using testing::TempDir;
using testing::write_file;
using testing::write_program;

// Answers every request with `answer` (its version text naming the program) and records what
// it was asked.
class CountingRunner : public platform::ProcessRunner {
 public:
  // Gives one outcome per request in the order of the requests, which lets the caller match
  // answers to programs by position. The limits are ignored.
  std::vector<ProcessOutcome> run_all(std::span<const platform::ProcessRequest> requests,
                                      const platform::ProcessLimits&) override {
    std::vector<ProcessOutcome> outcomes;
    for (const auto& request : requests) {
      asked.push_back(request.program);
      ProcessOutcome outcome = answer;
      // The file name is added to finished answers with text, so "1.0" for a program `a` becomes
      // "1.0 a" and a swapped answer shows up. Empty and unfinished outcomes pass unchanged, which
      // the cases without a version rely on.
      if (outcome.status == ProcessOutcome::Status::Finished && !outcome.out.empty()) {
        outcome.out += " " + stdfs::path(request.program).filename().string();
      }
      outcomes.push_back(outcome);
    }
    return outcomes;
  }
  ProcessOutcome answer{ProcessOutcome::Status::Finished, "1.0", ""};
  // Grows over several run_all calls, so its size is the number of program starts until a test
  // clears it.
  std::vector<std::string> asked;
};

class VersionCacheTest : public ::testing::Test {
 protected:
  // Uses the fixture's runner and cache on every call, so a second probe in the same test sees
  // what the first one kept.
  std::vector<std::optional<std::string>> probe(const std::vector<std::string>& programs) {
    return probe_cli_versions_cached(programs, runner, {}, cache);
  }
  std::string program(const char* name, const char* content = "#!/bin/sh\n") {
    write_file(dir / name, content, 0755);
    // A fixed time makes the file look the same however often it is written, so a test can change
    // the size, the time or the file itself one at a time.
    set_mtime(dir / name, 1700000000, 0);
    return (dir / name).string();
  }
  TempDir dir;
  CountingRunner runner;
  VersionCache cache;
};

TEST_F(VersionCacheTest, AnUnchangedProgramIsNotStartedAgain) {
  const std::string a = program("a");
  const std::string b = program("b");
  const auto first = probe({a, b});
  EXPECT_EQ(first, (std::vector<std::optional<std::string>>{"1.0 a", "1.0 b"}));
  const std::string c = program("c");
  // Only `c` is new here, so the runner answers the middle place and the cache the two around it.
  // The order also differs from the first probe, which shows that kept answers are put back by
  // program and not by their earlier position.
  const auto second = probe({b, c, a});
  EXPECT_EQ(second, (std::vector<std::optional<std::string>>{"1.0 b", "1.0 c", "1.0 a"}));
  EXPECT_EQ(runner.asked, (std::vector<std::string>{a, b, c}));
}

TEST_F(VersionCacheTest, AnyChangeToTheFileAsksAgain) {
  // Each case changes as little as it can. The first goes from 10 to 19 bytes and puts the old
  // time back, the second moves the time by one nanosecond, and the third renames a different file
  // with equal size and time into place.
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, which is why the folder comes
    // in as an argument.
    void (*change)(const stdfs::path& dir);
  } const cases[] = {
      {"new content of another size",
       [](const stdfs::path& d) {
         write_file(d / "p", "#!/bin/sh\n# longer\n", 0755);
         set_mtime(d / "p", 1700000000, 0);
       }},
      {"same size, new modification time",
       [](const stdfs::path& d) { set_mtime(d / "p", 1700000000, 1); }},
      {"replaced by another file of the same size and time",
       [](const stdfs::path& d) {
         write_file(d / "p.new", "#!/bin/sh\n", 0755);
         set_mtime(d / "p.new", 1700000000, 0);
         stdfs::rename(d / "p.new", d / "p");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = program("p");
    (void)probe({p});
    // The first probe may or may not start the program, depending on what the previous case left
    // in the shared cache, so its record is dropped. The second must start nothing, which proves
    // the answer was kept before the change is made.
    runner.asked.clear();
    (void)probe({p});
    EXPECT_TRUE(runner.asked.empty());
    c.change(dir.path());
    (void)probe({p});
    EXPECT_EQ(runner.asked, std::vector<std::string>{p});
    runner.asked.clear();
  }
}

TEST_F(VersionCacheTest, AProgramBehindALinkIsJudgedByWhatTheLinkLeadsTo) {
  const std::string one = program("one");
  const std::string two = program("two", "#!/bin/sh\n# two\n");
  make_link(one, dir / "agent");
  const std::string agent = (dir / "agent").string();
  (void)probe({agent});
  (void)probe({agent});
  EXPECT_EQ(runner.asked.size(), 1u);
  stdfs::remove(dir / "agent");
  // The link's own path is the same text as before, so a cache that looked at that path alone
  // would return the answer of `one`. The count must rise from 1 to 2.
  make_link(two, dir / "agent");
  (void)probe({agent});
  EXPECT_EQ(runner.asked.size(), 2u);
}

TEST_F(VersionCacheTest, OnlyFinishedAnswersAreKept) {
  // A program that finished without output has no version, and that result is kept, so it is
  // started once. A timeout is neither reported, even with "partial" on its output, nor kept, so
  // the program is started at both probes.
  struct Case {
    const char* name;
    ProcessOutcome answer;
    std::optional<std::string> want;
    bool asked_again;
  } const cases[] = {
      {"timed out", {ProcessOutcome::Status::TimedOut, "partial", ""}, std::nullopt, true},
      {"not started", {ProcessOutcome::Status::NotStarted, "", ""}, std::nullopt, true},
      {"finished silently", {ProcessOutcome::Status::Finished, "", ""}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the path of `p` with the same content and time, so a shared cache could
    // answer one case with the result of another.
    VersionCache fresh;
    runner.asked.clear();
    runner.answer = c.answer;
    const std::string p = program("p");
    const std::vector<std::string> programs{p};
    EXPECT_EQ(probe_cli_versions_cached(programs, runner, {}, fresh)[0], c.want);
    EXPECT_EQ(probe_cli_versions_cached(programs, runner, {}, fresh)[0], c.want);
    EXPECT_EQ(runner.asked.size(), c.asked_again ? 2u : 1u);
  }
}

TEST_F(VersionCacheTest, AProgramThatCannotBeReadIsAlwaysAsked) {
  const std::string missing = (dir / "missing").string();
  // This runner answers even for a file that does not exist, so the version comes through. Without
  // a file there is nothing to compare later, so the answer is not stored and the cache stays
  // empty.
  EXPECT_EQ(probe({missing})[0], "1.0 missing");
  EXPECT_EQ(probe({missing})[0], "1.0 missing");
  EXPECT_EQ(runner.asked.size(), 2u);
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(VersionCacheTest, AFullCacheStartsOver) {
  // One fingerprint serves for all entries, since entries are told apart by their path. The stored
  // paths need not exist, because store is given the fingerprint and does not have to work it out.
  const auto fingerprint = fingerprint_program(program("p"));
  ASSERT_TRUE(fingerprint);
  for (size_t i = 0; i < VersionCache::kMaxPrograms; ++i) {
    cache.store("/p" + std::to_string(i), *fingerprint, "v");
  }
  EXPECT_EQ(cache.size(), VersionCache::kMaxPrograms);
  cache.store("/p0", *fingerprint, "again");  // a known program only replaces its entry
  EXPECT_EQ(cache.size(), VersionCache::kMaxPrograms);
  // A new program in a full cache drops the old entries first, so the size falls from kMaxPrograms
  // to 1.
  cache.store("/one-more", *fingerprint, "v");
  EXPECT_EQ(cache.size(), 1u);
}

TEST(VersionCacheDetectionTest, TheRunningProgramsDetectionAsksEachProgramOnce) {
  TempDir dir;
  const stdfs::path bin = dir / "bin";
  const stdfs::path runs = dir / "runs";
  // The script appends a line to `runs` at each start before it prints its version, so the number
  // of lines there counts real starts.
  write_program(bin / "kimi", "echo run >> '" + runs.string() + "'; echo 'kimi 1.2.3'");
  const DetectionContext context = testing::fake_context(dir / "home", {{"PATH", bin.string()}});
  // Compares addresses: the context must point at the one cache shared by the whole process, or
  // the second detection could not profit from the first.
  ASSERT_EQ(context.version_cache, &process_version_cache());
  const auto first = collect_agent_instances(context);
  const auto second = collect_agent_instances(context);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].version, "kimi 1.2.3");
  EXPECT_EQ(second[0].version, "kimi 1.2.3");
  // Two detections but a single line: the second took its version from the cache.
  EXPECT_EQ(read_text(runs), "run\n");
}

}  // namespace
}  // namespace velmor::agents
