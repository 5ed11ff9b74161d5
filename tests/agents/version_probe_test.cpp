// Reading a version from a program's outputs, and what a probe makes of each way a run ends.
#include "agents/version_probe.h"

#include <gtest/gtest.h>

namespace velmor::agents {
namespace {

using platform::ProcessOutcome;

TEST(VersionProbeTest, VersionFromOutput) {
  // Standard error is read only when standard output is blank, so a warning there does not hide
  // "1.2.3 (Claude Code)". The byte 0xff becomes U+FFFD, three bytes in UTF-8. The literals around
  // it are split because "\xff1" would be read as one longer hex escape.
  struct Case {
    const char* name;
    std::string_view out, err;
    std::optional<std::string> want;
  } const cases[] = {
      {"stdout trimmed", "  1.2.3 (Claude Code)\n", "warning\n", "1.2.3 (Claude Code)"},
      {"stderr when stdout is blank", " \r\n\t", "\ncodex-cli 0.9\n", "codex-cli 0.9"},
      {"nothing", "", "", std::nullopt},
      {"only white space", "\n", "\xe3\x80\x80 \xc2\xa0", std::nullopt},  // U+3000, U+00A0
      {"ill-formed bytes replaced",
       "v\xff"
       "1\n",
       "",
       "v\xef\xbf\xbd"
       "1"},
      {"inner lines kept", "a\nb\n", "", "a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(version_from_output(c.out, c.err), c.want);
  }
}

// A runner that answers from a fixed list and records what it was asked.
class ScriptedRunner : public platform::ProcessRunner {
 public:
  explicit ScriptedRunner(std::vector<ProcessOutcome> answers) : answers_(std::move(answers)) {}
  std::vector<ProcessOutcome> run_all(std::span<const platform::ProcessRequest> requests,
                                      const platform::ProcessLimits& limits) override {
    // Copies the requests, as the span only borrows them from the caller. Each call replaces the
    // previous record, unlike a list that grows.
    asked.assign(requests.begin(), requests.end());
    asked_limits = limits;
    // Returns the whole script whatever was asked, so a test must supply one answer per program,
    // in the same order.
    return answers_;
  }
  std::vector<platform::ProcessRequest> asked;
  platform::ProcessLimits asked_limits{};

 private:
  std::vector<ProcessOutcome> answers_;
};

TEST(VersionProbeTest, OnlyFinishedProgramsHaveAVersion) {
  // The answers belong to "/a" to "/d" by position. "/b" printed "2.0" but ran out of time, so it
  // gets no version, while "/d" gets "3.0" from standard error.
  ScriptedRunner runner({{ProcessOutcome::Status::Finished, "1.0\n", ""},
                         {ProcessOutcome::Status::TimedOut, "2.0\n", ""},
                         {ProcessOutcome::Status::NotStarted, "", ""},
                         {ProcessOutcome::Status::Finished, "", "3.0"}});
  const std::vector<std::string> programs = {"/a", "/b", "/c", "/d"};
  const platform::ProcessLimits limits{std::chrono::milliseconds(5000), 65536};
  const auto versions = probe_cli_versions(programs, runner, limits);
  EXPECT_EQ(versions,
            (std::vector<std::optional<std::string>>{"1.0", std::nullopt, std::nullopt, "3.0"}));
  // Since the runner keeps just its latest call, a count of four also shows that the programs went
  // out together in one run_all call. It guards the indexing below.
  ASSERT_EQ(runner.asked.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runner.asked[i].program, programs[i]);
    EXPECT_EQ(runner.asked[i].args, std::vector<std::string>{"--version"});
  }
  EXPECT_EQ(runner.asked_limits.time_limit, std::chrono::milliseconds(5000));
  EXPECT_EQ(runner.asked_limits.output_cap, 65536u);
}

TEST(VersionProbeTest, TheDefaultLimitsAreFiveSecondsAndSixtyFourKibibytes) {
  const platform::ProcessLimits limits{};
  // Durations compare across units, so this holds whether the limit is stored in seconds or as
  // 5000 milliseconds.
  EXPECT_EQ(limits.time_limit, std::chrono::seconds(5));
  EXPECT_EQ(limits.output_cap, 64u * 1024u);
}

}  // namespace
}  // namespace velmor::agents
