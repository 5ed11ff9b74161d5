// PATH search, install paths and the candidate list of one table row.
#include "agents/program_candidates.h"

#include <sys/stat.h>

#include "agents/editor_extensions.h"
#include "base/path_text.h"

namespace velmor::agents {

namespace stdfs = std::filesystem;

bool is_existing_file(const stdfs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<ProgramCandidate> find_cli_on_path(std::string_view name, const EnvLookup& env) {
  const std::optional<std::string> path_var = env("PATH");
  if (!path_var) return std::nullopt;
  const std::string_view entries = *path_var;
  const std::string bare(name);
  const std::string names[] = {bare, bare + ".exe", bare + ".cmd", bare + ".bat"};
  size_t start = 0;
  while (true) {
    const size_t end = entries.find(':', start);
    const std::string_view folder =
        entries.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    for (const std::string& file : names) {
      const stdfs::path candidate = stdfs::path(folder) / file;
      if (is_existing_file(candidate)) {
        return ProgramCandidate{path_text(candidate), records::DetectionSource::cli()};
      }
    }
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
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
  std::vector<ProgramCandidate> candidates;
  if (auto on_path = find_cli_on_path(tool.cli, context.env)) {
    candidates.push_back(std::move(*on_path));
  }
  std::vector<stdfs::path> install_paths;
  for (std::string_view text : tool.install_paths) {
    if (auto path = expand_env_placeholder(text, context.env)) {
      install_paths.push_back(std::move(*path));
    }
  }
  if (auto installed = first_existing_install_path(install_paths)) {
    candidates.push_back(std::move(*installed));
  }
  for (const EditorExtensionSpec& extension : tool.extensions) {
    for (ProgramCandidate& found : find_editor_extension_programs(extension, context.home)) {
      candidates.push_back(std::move(found));
    }
  }
  return candidates;
}

}  // namespace velmor::agents
