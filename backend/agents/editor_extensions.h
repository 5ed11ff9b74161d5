// Agent programs carried inside code editors' extension folders.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "agents/program_candidates.h"
#include "agents/registry.h"

namespace velmor::agents {

// An editor and its extension folders relative to the profile folder, searched in order.
struct EditorExtensionRoot {
  std::string_view name;  // the `ide` of the detection source
  std::span<const std::string_view> folders;
};

// vscode, cursor, windsurf, vscodium, antigravity, in this order.
extern const std::span<const EditorExtensionRoot> EDITOR_EXTENSION_ROOTS;

// At most one candidate per editor, editors in order. In each editor's folders every entry whose
// name begins with the extension's id_prefix (bytes) is tried with each program path, bare and then
// with ".exe"; of all files found the greatest path (component order, not version order) wins.
// Folders or entries that cannot be listed or read are passed over. Nothing without a home.
std::vector<ProgramCandidate> find_editor_extension_programs(
    const EditorExtensionSpec& tool, const std::optional<std::filesystem::path>& home);

}  // namespace velmor::agents
