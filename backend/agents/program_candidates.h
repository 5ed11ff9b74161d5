// Where an agent tool's program may be: on the PATH, at a fixed install path, or inside a code
// editor's extension. Each place found becomes one candidate; the first candidate is the program
// the detection starts.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agents/detection_context.h"
#include "agents/registry.h"
#include "records/scan_records.h"

namespace velmor::agents {

class PathSearch;

struct ProgramCandidate {
  std::string path;  // the path's text, not canonicalised
  records::DetectionSource source;
};

// True when `path` is a regular file, following links (a folder never counts). No execute bit is
// needed: a file that cannot be started just reports no version.
bool is_existing_file(const std::filesystem::path& path);

// The first of `name`, `name`.exe, `name`.cmd, `name`.bat that exists in a PATH folder, folders
// in order. PATH splits on ":"; an empty entry is the current folder (the candidate is then the
// bare relative name). None when PATH is not set or nothing matches. Kind "cli".
std::optional<ProgramCandidate> find_cli_on_path(std::string_view name, const EnvLookup& env);

// The first path that exists as a file. Kind "desktop".
std::optional<ProgramCandidate> first_existing_install_path(
    std::span<const std::filesystem::path> paths);

// The row's candidates in order: PATH, then the first install path (placeholders expanded;
// paths whose variable is unset are left out), then each extension's editor candidates.
std::vector<ProgramCandidate> collect_binary_candidates(const AgentToolSpec& tool,
                                                        const DetectionContext& context);

// The same, with the PATH search of a detection that looks for several rows' programs.
std::vector<ProgramCandidate> collect_binary_candidates(const AgentToolSpec& tool,
                                                        const DetectionContext& context,
                                                        const PathSearch& path);

}  // namespace velmor::agents
