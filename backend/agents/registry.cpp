// The agent tool table as static data, and the placeholder expansion of install paths.
#include "agents/registry.h"

#include <array>

namespace velmor::agents {
namespace {

using std::string_view_literals::operator""sv;

// Holds the fixed table of agent tools and fills in the placeholder of an install path. The rows
// refer to the arrays above them through spans and views instead of owning the text, so those
// arrays must have static storage. Rows with only home folders and perhaps a variable go through
// row(); the two that also need extensions are written out in full. Table order is the order in
// which collect_agent_instances returns the rows.
constexpr std::string_view kClaudeHomes[] = {".claude"};
constexpr std::string_view kCodexHomes[] = {".codex"};
constexpr std::string_view kGeminiHomes[] = {".gemini"};
constexpr std::string_view kCursorHomes[] = {".cursor"};
constexpr std::string_view kClineHomes[] = {".cline"};
constexpr std::string_view kKiloHomes[] = {".kilo"};
constexpr std::string_view kQwenHomes[] = {".qwen"};
constexpr std::string_view kRooHomes[] = {".roo"};
constexpr std::string_view kOpencodeHomes[] = {".config/opencode"};
constexpr std::string_view kTraeHomes[] = {".trae"};
constexpr std::string_view kWindsurfHomes[] = {".windsurf"};
constexpr std::string_view kGrokHomes[] = {".grok"};
constexpr std::string_view kKimiHomes[] = {".kimi"};
constexpr std::string_view kQoderHomes[] = {".qoder"};
constexpr std::string_view kCodebuddyHomes[] = {".codebuddy"};
// Both folders are checked, and each one that exists becomes its own instance. The order here does
// not show in the result, because config_folders sorts ".augment" before ".augment-code".
constexpr std::string_view kAugmentHomes[] = {".augment-code", ".augment"};
constexpr std::string_view kAntigravityHomes[] = {".antigravity"};
constexpr std::string_view kOpenclawHomes[] = {".openclaw"};
constexpr std::string_view kWarpHomes[] = {".warp"};
constexpr std::string_view kHermesHomes[] = {".hermes"};
constexpr std::string_view kPiHomes[] = {".pi"};
constexpr std::string_view kWorkbuddyHomes[] = {".workbuddy"};
constexpr std::string_view kZcodeHomes[] = {".zcode"};
constexpr std::string_view kDshHomes[] = {".dsh"};

// Written without ".exe", since the extension search tries that ending itself.
constexpr std::string_view kClaudeExtensionPrograms[] = {"resources/native-binary/claude"};
// The closing dash makes the id end there: "anthropic.claude-code-2" matches, while
// "anthropic.claude-codex" does not.
constexpr EditorExtensionSpec kClaudeExtensions[] = {
    {"anthropic.claude-code-", kClaudeExtensionPrograms}};

// Every path is tried in every matching extension folder. The order has no effect, as the greatest
// path found is chosen afterwards.
constexpr std::string_view kCodexExtensionPrograms[] = {
    "bin/windows-x86_64/codex", "bin/darwin-arm64/codex", "bin/darwin-x86_64/codex",
    "bin/linux-x86_64/codex",   "bin/macos-arm64/codex",  "bin/macos-x86_64/codex"};
constexpr EditorExtensionSpec kCodexExtensions[] = {{"openai.chatgpt-", kCodexExtensionPrograms}};

// Order matters here: the first existing file wins. The last two drop out when LOCALAPPDATA is not
// set.
constexpr std::string_view kCodexInstallPaths[] = {
    "/Applications/Codex.app/Contents/MacOS/codex", "/usr/local/bin/codex",
    "{LOCALAPPDATA}\\Programs\\Codex\\codex.exe", "{LOCALAPPDATA}\\Codex\\codex.exe"};

constexpr AgentToolSpec row(std::string_view id, std::string_view adapter, std::string_view cli,
                            std::span<const std::string_view> homes,
                            std::optional<std::string_view> env = std::nullopt) {
  // The two empty braces are the extensions and the install paths, so such a row finds its program
  // on the PATH only.
  return AgentToolSpec{id, adapter, cli, homes, {}, {}, env};
}

// The count is part of the type: adding a row without raising it does not compile. The program
// searched for can differ from the id, as with "claw" for openclaw.
constexpr std::array<AgentToolSpec, 24> kRows = {
    AgentToolSpec{"claude-code",
                  "claude",
                  "claude",
                  kClaudeHomes,
                  kClaudeExtensions,
                  {},
                  "CLAUDE_CONFIG_DIR"sv},
    AgentToolSpec{"codex", "codex", "codex", kCodexHomes, kCodexExtensions, kCodexInstallPaths,
                  "CODEX_HOME"sv},
    row("gemini-cli", "gemini", "gemini", kGeminiHomes),
    row("cursor", "cursor", "cursor", kCursorHomes),
    row("cline", "cline", "cline", kClineHomes),
    row("kilo-code", "kilo", "kilo", kKiloHomes),
    row("qwen-code", "qwen", "qwen", kQwenHomes),
    row("roo-code", "roo", "roo", kRooHomes),
    row("opencode", "opencode", "opencode", kOpencodeHomes),
    row("trae", "trae", "trae", kTraeHomes),
    row("windsurf", "windsurf", "windsurf", kWindsurfHomes),
    row("grok", "grok", "grok", kGrokHomes),
    row("kimi", "kimi", "kimi", kKimiHomes),
    row("qoder", "qoder", "qoder", kQoderHomes),
    row("codebuddy", "codebuddy", "codebuddy", kCodebuddyHomes),
    row("augment", "augment", "augment-code", kAugmentHomes),
    row("antigravity", "antigravity", "antigravity", kAntigravityHomes),
    row("openclaw", "openclaw", "claw", kOpenclawHomes),
    row("warp", "warp", "warp", kWarpHomes),
    row("hermes", "hermes", "hermes", kHermesHomes),
    row("pi", "pi", "pi", kPiHomes),
    row("workbuddy", "workbuddy", "workbuddy", kWorkbuddyHomes),
    row("zcode", "zcode", "zcode", kZcodeHomes),
    row("deepseek-harness", "deepseek-harness", "dsh", kDshHomes, "DSH_HOME"sv),
};

}  // namespace

// A view of the static table, set up at compile time, so it can be used during other static
// initialisation.
const std::span<const AgentToolSpec> AGENT_TOOL_SPECS{kRows};

// Expands the first placeholder only; text without a complete pair of braces comes back unchanged.
// None means the variable is unset, and the caller then leaves the path out.
std::optional<std::filesystem::path> expand_env_placeholder(std::string_view text,
                                                            const EnvLookup& env) {
  const size_t open = text.find('{');
  if (open == std::string_view::npos) return std::filesystem::path(text);
  const size_t close = text.find('}', open + 1);
  if (close == std::string_view::npos) return std::filesystem::path(text);
  // For "{LOCALAPPDATA}\\Codex\\codex.exe" the braces are at 0 and 13, so the 12 characters from
  // position 1 are the name.
  const std::optional<std::string> value = env(text.substr(open + 1, close - open - 1));
  // Only an unset variable ends here; an empty value is put in as empty text.
  if (!value) return std::nullopt;
  std::string expanded(text.substr(0, open));
  expanded += *value;
  // The rest is copied as it stands, so a second placeholder would stay in the path literally.
  expanded += text.substr(close + 1);
  return std::filesystem::path(std::move(expanded));
}

}  // namespace velmor::agents
