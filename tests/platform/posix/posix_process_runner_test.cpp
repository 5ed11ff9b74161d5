// The process runner against real programs: captured outputs, programs that cannot start, the
// time limit with everything a program started, outputs held open by a child, and output floods.
#include "platform/posix/posix_process_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "agents/fake_programs.h"
#include "support/fixture_tree.h"

namespace velmor::platform {
namespace {

namespace stdfs = std::filesystem;
using Status = ProcessOutcome::Status;
using testing::process_gone;
using testing::read_text;
using testing::TempDir;
using testing::write_program;

constexpr ProcessLimits kShortLimit{std::chrono::milliseconds(1500), 65536};

std::vector<ProcessOutcome> run(std::vector<ProcessRequest> requests,
                                ProcessLimits limits = kShortLimit) {
  PosixProcessRunner runner;
  return runner.run_all(requests, limits);
}

TEST(PosixProcessRunnerTest, CapturesBothOutputsWithArgumentsAndEmptyInput) {
  TempDir dir;
  // Reading standard input must end at once: it is /dev/null, not the test's own input.
  write_program(dir / "p", "read line; echo \"out[$1][$line]\"; echo err >&2; exit 3");
  const auto outcomes = run({{(dir / "p").string(), {"--version"}}});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, Status::Finished);
  EXPECT_EQ(outcomes[0].out, "out[--version][]\n");
  EXPECT_EQ(outcomes[0].err, "err\n");
}

TEST(PosixProcessRunnerTest, ProgramsThatCannotStart) {
  TempDir dir;
  testing::write_file(dir / "not-executable", "#!/bin/sh\necho x\n", 0644);
  testing::write_file(dir / "no-interpreter-line", "echo x\n", 0755);
  stdfs::create_directories(dir / "folder");
  const std::string cases[] = {(dir / "missing").string(), (dir / "not-executable").string(),
                               (dir / "no-interpreter-line").string(), (dir / "folder").string()};
  std::vector<ProcessRequest> requests;
  for (const std::string& program : cases) requests.push_back({program, {}});
  const auto outcomes = run(requests);
  ASSERT_EQ(outcomes.size(), std::size(cases));
  for (size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(cases[i]);
    EXPECT_EQ(outcomes[i].status, Status::NotStarted);
    EXPECT_EQ(outcomes[i].out, "");
  }
}

TEST(PosixProcessRunnerTest, KeepsRequestOrderWhenProgramsEndInAnotherOrder) {
  TempDir dir;
  std::vector<ProcessRequest> requests;
  for (int i = 0; i < 8; ++i) {
    const stdfs::path program = dir / ("p" + std::to_string(i));
    // Later requests answer first.
    write_program(program, "sleep 0.0" + std::to_string(8 - i) + "; echo " + std::to_string(i));
    requests.push_back({program.string(), {}});
  }
  requests.push_back({(dir / "missing").string(), {}});
  const auto outcomes = run(requests);
  ASSERT_EQ(outcomes.size(), 9u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(outcomes[i].status, Status::Finished);
    EXPECT_EQ(outcomes[i].out, std::to_string(i) + "\n");
  }
  EXPECT_EQ(outcomes[8].status, Status::NotStarted);
}

// Each case records the ids of the program and of what it started, then misbehaves; the run
// must come back, report the time-out, and leave nothing of the group alive.
TEST(PosixProcessRunnerTest, ProgramsOutOfTimeAreKilledWithTheirGroup) {
  struct Case {
    const char* name;
    const char* body;
  } cases[] = {
      {"hangs", "echo $$ > \"$0.pids\"; sleep 60 & echo $! >> \"$0.pids\"; wait"},
      {"child keeps stdout open",
       "echo 1.0; sleep 60 & echo $$ > \"$0.pids\"; echo $! >> \"$0.pids\"; exit 0"},
      {"closes outputs but runs on",
       "echo $$ > \"$0.pids\"; exec >&- 2>&-; sleep 60 & echo $! >> \"$0.pids\"; wait"},
  };
  TempDir dir;
  std::vector<ProcessRequest> requests;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const stdfs::path program = dir / ("p" + std::to_string(i));
    write_program(program, cases[i].body);
    requests.push_back({program.string(), {}});
  }
  const auto outcomes = run(requests);
  ASSERT_EQ(outcomes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcomes[i].status, Status::TimedOut);
    std::istringstream pids(read_text(dir / ("p" + std::to_string(i) + ".pids")));
    int count = 0;
    for (pid_t pid; pids >> pid; ++count) {
      // The killed members are reaped by us or, once orphaned, by init; give init a moment.
      for (int tries = 0; tries < 100 && !process_gone(pid); ++tries) usleep(10000);
      EXPECT_TRUE(process_gone(pid)) << pid;
    }
    EXPECT_EQ(count, 2);
  }
}

TEST(PosixProcessRunnerTest, FloodedOutputsAreDrainedAndCutAtTheCap) {
  TempDir dir;
  // 1 MiB on each output; a runner that stopped reading would leave the program blocked.
  write_program(
      dir / "p",
      "head -c 1048576 /dev/zero | tr '\\0' a; head -c 1048576 /dev/zero | tr '\\0' b >&2;"
      " echo done >&2");
  const auto outcomes =
      run({{(dir / "p").string(), {}}}, ProcessLimits{std::chrono::seconds(30), 65536});
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, Status::Finished);
  EXPECT_EQ(outcomes[0].out, std::string(65536, 'a'));
  EXPECT_EQ(outcomes[0].err, std::string(65536, 'b'));
}

TEST(PosixProcessRunnerTest, NoRequestsNoOutcomes) { EXPECT_TRUE(run({}).empty()); }

}  // namespace
}  // namespace velmor::platform
