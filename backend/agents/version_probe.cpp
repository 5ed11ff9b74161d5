// The "--version" probe.
#include "agents/version_probe.h"

#include "base/utf8.h"
#include "base/white_space.h"

namespace velmor::agents {
namespace {

// Starts programs with "--version" and reduces each outcome to an optional text. The batch probe
// makes one request per program, hands them all to the runner in one call and converts the
// outcomes in the order received; the single probe is a batch of one. The cached probe shares the
// conversion from outcome to version, which keeps both routes' answers alike.
std::optional<std::string> trimmed_text(std::string_view bytes) {
  const std::string text = lossy_utf8(bytes);
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::optional<std::string> version_from_output(std::string_view out, std::string_view err) {
  // Output of white space alone counts as empty: "\n" on standard output and "1.2\n" on standard
  // error give "1.2".
  if (auto version = trimmed_text(out)) return version;
  return trimmed_text(err);
}

std::optional<std::string> version_from_outcome(const platform::ProcessOutcome& outcome) {
  // Text printed before a program ran out of time is dropped, as it may be incomplete.
  if (outcome.status != platform::ProcessOutcome::Status::Finished) return std::nullopt;
  return version_from_output(outcome.out, outcome.err);
}

std::vector<std::optional<std::string>> probe_cli_versions(std::span<const std::string> programs,
                                                           platform::ProcessRunner& runner,
                                                           const platform::ProcessLimits& limits) {
  std::vector<platform::ProcessRequest> requests;
  requests.reserve(programs.size());
  for (const std::string& program : programs) {
    requests.push_back(platform::ProcessRequest{program, {"--version"}});
  }
  const std::vector<platform::ProcessOutcome> outcomes = runner.run_all(requests, limits);
  std::vector<std::optional<std::string>> versions;
  versions.reserve(outcomes.size());
  for (const platform::ProcessOutcome& outcome : outcomes) {
    versions.push_back(version_from_outcome(outcome));
  }
  return versions;
}

std::optional<std::string> probe_cli_version(const std::string& program,
                                             platform::ProcessRunner& runner,
                                             const platform::ProcessLimits& limits) {
  // The span views the caller's string without copying it; front() relies on the runner returning
  // one outcome for the one request.
  return probe_cli_versions(std::span<const std::string>(&program, 1), runner, limits).front();
}

}  // namespace velmor::agents
