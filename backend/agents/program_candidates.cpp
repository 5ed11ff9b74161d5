// PATH search, install paths and the candidate list of one table row.
#include "agents/program_candidates.h"

#include <sys/stat.h>

#include "agents/editor_extensions.h"
#include "agents/path_search.h"
#include "base/path_text.h"

namespace velmor::agents {

namespace stdfs = std::filesystem;

// Builds the ordered list of places where a row's program was found, from the PATH, the install
// paths and the editor extensions. Each source may add nothing, so the list can be empty, and
// callers must check before using its front. A path that stat cannot examine counts as absent.
bool is_existing_file(const stdfs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<ProgramCandidate> find_cli_on_path(std::string_view name, const EnvLookup& env) {
  return PathSearch(env, nullptr).find(name);
}

std::optional<ProgramCandidate> first_existing_install_path(std::span<const stdfs::path> paths) {
  for (const stdfs::path& path : paths) {
    if (is_existing_file(path)) {
      return ProgramCandidate{path_text(path), records::DetectionSource::desktop()};
    }
  }
  return std::nullopt;
}

std::vector<ProgramCandidate> collect_binary_candidates(const AgentToolSpec& tool,
                                                        const DetectionContext& context) {
  // The temporary search lives until the call returns, so passing it by reference holds.
  return collect_binary_candidates(tool, context, PathSearch(context.env, context.path_cache));
}

std::vector<ProgramCandidate> collect_binary_candidates(const AgentToolSpec& tool,
                                                        const DetectionContext& context,
                                                        const PathSearch& path) {
  std::vector<ProgramCandidate> candidates;
  if (auto on_path = path.find(tool.cli)) {
    candidates.push_back(std::move(*on_path));
  }
  std::vector<stdfs::path> install_paths;
  for (std::string_view text : tool.install_paths) {
    // This `path` hides the PATH search parameter inside the if.
    if (auto path = expand_env_placeholder(text, context.env)) {
      install_paths.push_back(std::move(*path));
    }
  }
  // Adds one candidate at most, however many install paths exist.
  if (auto installed = first_existing_install_path(install_paths)) {
    candidates.push_back(std::move(*installed));
  }
  for (const EditorExtensionSpec& extension : tool.extensions) {
    // One extension can add several candidates: a program on the PATH and in two editors makes
    // three in all.
    for (ProgramCandidate& found : find_editor_extension_programs(extension, context.home)) {
      candidates.push_back(std::move(found));
    }
  }
  return candidates;
}

}  // namespace velmor::agents
