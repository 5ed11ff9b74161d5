// The agent tools the program serves: one read-only table row per tool, telling how the tool
// shows itself on a machine (its program, its configuration folders, where editors carry it).
// Supporting another tool means adding a row; no other code knows a tool by name.
//
// The table is constant data: reading it allocates nothing and needs no lock.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmor::agents {

// An editor extension package that carries a tool's program.
struct EditorExtensionSpec {
  // The start of the extension's folder name: publisher, ".", extension name and "-"; the
  // version and platform suffix after it vary.
  std::string_view id_prefix;
  // The program's paths inside the extension folder, "/"-separated, without ".exe", in order.
  std::span<const std::string_view> program_paths;
};

struct AgentToolSpec {
  std::string_view id;       // toolType of instances, agentToolType of skills
  std::string_view adapter;  // copied into each instance, read nowhere else
  std::string_view cli;      // program name searched on PATH
  // Configuration folders relative to the profile folder, in order (may hold "/").
  std::span<const std::string_view> home_dirs;
  std::span<const EditorExtensionSpec> extensions;
  // Absolute program paths, tried in order; each may hold one {NAME} placeholder.
  std::span<const std::string_view> install_paths;
  // A variable whose value, when set, is one more configuration folder.
  std::optional<std::string_view> home_env_var;
};

// The 24 rows in table order. The order matters: detection and scan results list tools in it,
// and project skills are attributed to the first row whose home folder matches.
extern const std::span<const AgentToolSpec> AGENT_TOOL_SPECS;

// How the detection reads an environment variable: the value, or none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Resolves the first "{NAME}" of an install path: the text before "{", the variable's value
// verbatim, then the text after "}" (nothing else is expanded). A text without "{", or without a
// "}" after it, comes back unchanged. None when the variable is not set: that path is not tried.
std::optional<std::filesystem::path> expand_env_placeholder(std::string_view text,
                                                            const EnvLookup& env);

}  // namespace velmor::agents
