// Asking an agent program for its version: it is started with the single argument "--version"
// and what it prints is the version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.h"

namespace velmor::agents {

// The version in a finished program's outputs: standard output as UTF-8 (ill-formed bytes become
// U+FFFD) trimmed of white space, or when that is empty standard error the same way; none when
// both are empty. The exit code does not matter.
std::optional<std::string> version_from_output(std::string_view out, std::string_view err);

// The version in a program's outcome: as version_from_output when it finished, else none.
std::optional<std::string> version_from_outcome(const platform::ProcessOutcome& outcome);

// Starts every program at once and returns their versions in the same order. A program that
// cannot be started, or runs out of time (its process group is then killed), has none.
std::vector<std::optional<std::string>> probe_cli_versions(std::span<const std::string> programs,
                                                           platform::ProcessRunner& runner,
                                                           const platform::ProcessLimits& limits);

// The version of one program.
std::optional<std::string> probe_cli_version(const std::string& program,
                                             platform::ProcessRunner& runner,
                                             const platform::ProcessLimits& limits);

}  // namespace velmor::agents
