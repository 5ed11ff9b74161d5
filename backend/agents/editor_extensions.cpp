// The search through editors' extension folders.
#include "agents/editor_extensions.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>

#include "agents/path_order.h"
#include "base/path_text.h"

namespace velmor::agents {
namespace {

namespace stdfs = std::filesystem;

// Looks through editors' extension folders for the program files of one agent extension. The
// matches from all folders of an editor go into one list, and the greatest path becomes that
// editor's candidate. Several installed versions in one editor thus give one result, while the
// same extension in two editors gives two.
constexpr std::string_view kVscodeFolders[] = {".vscode/extensions", ".vscode-server/extensions"};
constexpr std::string_view kCursorFolders[] = {".cursor/extensions"};
constexpr std::string_view kWindsurfFolders[] = {".windsurf/extensions"};
constexpr std::string_view kVscodiumFolders[] = {".vscodium/extensions"};
constexpr std::string_view kAntigravityFolders[] = {".antigravity/extensions"};

constexpr EditorExtensionRoot kRoots[] = {
    {"vscode", kVscodeFolders},           {"cursor", kCursorFolders},
    {"windsurf", kWindsurfFolders},       {"vscodium", kVscodiumFolders},
    {"antigravity", kAntigravityFolders},
};

// unique_ptr calls this only for a non-null pointer, so a failed opendir never reaches closedir.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Adds the program files of the extensions in `folder` whose names begin with the id prefix of
// `tool`.
void add_matches(const stdfs::path& folder, const EditorExtensionSpec& tool,
                 std::vector<std::string>& matches) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return;
  while (const dirent* entry = readdir(dir.get())) {
    // Points into the directory entry and is good only until the next readdir; `extension` takes a
    // copy.
    const std::string_view name = entry->d_name;
    if (!name.starts_with(tool.id_prefix)) continue;
    const stdfs::path extension = folder / name;
    for (std::string_view program : tool.program_paths) {
      const stdfs::path base = extension / program;
      stdfs::path with_exe = base;
      // Appends to the file name without a separator, unlike "/": "codex" becomes "codex.exe".
      with_exe += ".exe";
      if (is_existing_file(base)) {
        matches.push_back(path_text(base));
      } else if (is_existing_file(with_exe)) {
        matches.push_back(path_text(with_exe));
      }
    }
  }
}

}  // namespace

const std::span<const EditorExtensionRoot> EDITOR_EXTENSION_ROOTS{kRoots};

std::vector<ProgramCandidate> find_editor_extension_programs(
    const EditorExtensionSpec& tool, const std::optional<stdfs::path>& home) {
  std::vector<ProgramCandidate> found;
  if (!home) return found;
  for (const EditorExtensionRoot& editor : EDITOR_EXTENSION_ROOTS) {
    std::vector<std::string> matches;
    for (std::string_view folder : editor.folders) add_matches(*home / folder, tool, matches);
    // max_element on an empty list would return end(), which must not be dereferenced.
    if (matches.empty()) continue;
    // Names compare as text, so a folder ending in "1.9.0" beats one ending in "1.10.0", because
    // '9' is greater than '1'.
    const auto greatest = std::max_element(matches.begin(), matches.end(), path_less_components);
    found.push_back(
        ProgramCandidate{*greatest, records::DetectionSource::in_ide(std::string(editor.name))});
  }
  return found;
}

}  // namespace velmor::agents
