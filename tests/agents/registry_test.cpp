// The agent tool table, row by row, and the install-path placeholder expansion.
#include "agents/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace velmor::agents {
namespace {

using Texts = std::vector<std::string_view>;

// A span has no == of its own, so the elements are copied into a vector that EXPECT_EQ can compare
// and print. The views still point at the table's text.
Texts texts(std::span<const std::string_view> span) { return {span.begin(), span.end()}; }

TEST(RegistryTest, TheTwentyFourRowsInTableOrder) {
  // The order of these rows is part of the check, because row i is compared with entry i of the
  // table. An `env` given as {} is nullopt, meaning the tool has no variable that names its home
  // folder.
  struct Row {
    std::string_view id, adapter, cli;
    // The order of the folders counts as well, since vectors compare element by element: augment
    // must list ".augment-code" before ".augment".
    Texts homes;
    std::optional<std::string_view> env;
  } const want[] = {
      {"claude-code", "claude", "claude", {".claude"}, "CLAUDE_CONFIG_DIR"},
      {"codex", "codex", "codex", {".codex"}, "CODEX_HOME"},
      {"gemini-cli", "gemini", "gemini", {".gemini"}, {}},
      {"cursor", "cursor", "cursor", {".cursor"}, {}},
      {"cline", "cline", "cline", {".cline"}, {}},
      {"kilo-code", "kilo", "kilo", {".kilo"}, {}},
      {"qwen-code", "qwen", "qwen", {".qwen"}, {}},
      {"roo-code", "roo", "roo", {".roo"}, {}},
      {"opencode", "opencode", "opencode", {".config/opencode"}, {}},
      {"trae", "trae", "trae", {".trae"}, {}},
      {"windsurf", "windsurf", "windsurf", {".windsurf"}, {}},
      {"grok", "grok", "grok", {".grok"}, {}},
      {"kimi", "kimi", "kimi", {".kimi"}, {}},
      {"qoder", "qoder", "qoder", {".qoder"}, {}},
      {"codebuddy", "codebuddy", "codebuddy", {".codebuddy"}, {}},
      {"augment", "augment", "augment-code", {".augment-code", ".augment"}, {}},
      {"antigravity", "antigravity", "antigravity", {".antigravity"}, {}},
      {"openclaw", "openclaw", "claw", {".openclaw"}, {}},
      {"warp", "warp", "warp", {".warp"}, {}},
      {"hermes", "hermes", "hermes", {".hermes"}, {}},
      {"pi", "pi", "pi", {".pi"}, {}},
      {"workbuddy", "workbuddy", "workbuddy", {".workbuddy"}, {}},
      {"zcode", "zcode", "zcode", {".zcode"}, {}},
      {"deepseek-harness", "deepseek-harness", "dsh", {".dsh"}, "DSH_HOME"},
  };
  // This has to stop the test on a mismatch, because the loop below indexes the table by the
  // length of `want` and would read past the end of a shorter table.
  ASSERT_EQ(AGENT_TOOL_SPECS.size(), std::size(want));
  std::set<std::string_view> ids;
  for (size_t i = 0; i < std::size(want); ++i) {
    const AgentToolSpec& row = AGENT_TOOL_SPECS[i];
    SCOPED_TRACE(want[i].id);
    EXPECT_EQ(row.id, want[i].id);
    EXPECT_EQ(row.adapter, want[i].adapter);
    EXPECT_EQ(row.cli, want[i].cli);
    EXPECT_EQ(texts(row.home_dirs), want[i].homes);
    EXPECT_EQ(row.home_env_var, want[i].env);
    // insert reports false for an id that is already in the set, so two rows sharing an id fail
    // here.
    EXPECT_TRUE(ids.insert(row.id).second);
    // Rows 0 and 1 are left to the next test, which spells out their extensions and install paths.
    // Giving a later row either of these makes this check fail until the expectation is extended.
    if (i >= 2) {
      EXPECT_TRUE(row.extensions.empty());
      EXPECT_TRUE(row.install_paths.empty());
    }
  }
}

TEST(RegistryTest, ExtensionsAndInstallPathsOfClaudeCodeAndCodex) {
  // The rows are taken by position, which the test above pins to claude-code at 0 and codex at 1.
  // The size is asserted before element 0 is read, so an empty list fails cleanly.
  const AgentToolSpec& claude = AGENT_TOOL_SPECS[0];
  ASSERT_EQ(claude.extensions.size(), 1u);
  EXPECT_EQ(claude.extensions[0].id_prefix, "anthropic.claude-code-");
  EXPECT_EQ(texts(claude.extensions[0].program_paths), Texts{"resources/native-binary/claude"});
  EXPECT_TRUE(claude.install_paths.empty());

  const AgentToolSpec& codex = AGENT_TOOL_SPECS[1];
  ASSERT_EQ(codex.extensions.size(), 1u);
  EXPECT_EQ(codex.extensions[0].id_prefix, "openai.chatgpt-");
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments. The list with a single element above needs none.
  EXPECT_EQ(texts(codex.extensions[0].program_paths),
            (Texts{"bin/windows-x86_64/codex", "bin/darwin-arm64/codex", "bin/darwin-x86_64/codex",
                   "bin/linux-x86_64/codex", "bin/macos-arm64/codex", "bin/macos-x86_64/codex"}));
  // The table keeps the placeholder and the backslashes as written. Filling in the variable is the
  // job of expand_env_placeholder, tested below.
  EXPECT_EQ(
      texts(codex.install_paths),
      (Texts{"/Applications/Codex.app/Contents/MacOS/codex", "/usr/local/bin/codex",
             "{LOCALAPPDATA}\\Programs\\Codex\\codex.exe", "{LOCALAPPDATA}\\Codex\\codex.exe"}));
}

TEST(RegistryTest, ExpandEnvPlaceholder) {
  const std::map<std::string, std::string> vars = {
      {"LOCALAPPDATA", "/home/u/AppData/Local"}, {"EMPTY", ""}, {"BRACED", "{OTHER}"}};
  // The lookup borrows `vars` by reference, which holds because both live until the end of the
  // test. It keeps two cases apart: EMPTY is set and gives "", while UNSET_VARIABLE gives nullopt.
  const EnvLookup env = [&vars](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
  // An unset variable makes the whole result nullopt, but an empty one just vanishes, so
  // "{EMPTY}/codex" becomes "/codex". Expansion is a single pass: "{BRACED}/x" turns into
  // "{OTHER}/x" and stops there, and a second placeholder stays as text. A brace that is not
  // closed leaves the text unchanged.
  struct Case {
    const char* name;
    std::string_view text;
    std::optional<std::string> want;
  } const cases[] = {
      {"set", "{LOCALAPPDATA}\\Codex\\codex.exe", "/home/u/AppData/Local\\Codex\\codex.exe"},
      {"unset", "{UNSET_VARIABLE}\\Codex\\codex.exe", std::nullopt},
      {"no placeholder", "/usr/local/bin/codex", "/usr/local/bin/codex"},
      {"no closing brace", "/opt/{LOCALAPPDATA/codex", "/opt/{LOCALAPPDATA/codex"},
      {"only the first of two", "{LOCALAPPDATA}/{LOCALAPPDATA}",
       "/home/u/AppData/Local/{LOCALAPPDATA}"},
      {"empty value", "{EMPTY}/codex", "/codex"},
      {"value not expanded again", "{BRACED}/x", "{OTHER}/x"},
      {"text around", "a{LOCALAPPDATA}b", "a/home/u/AppData/Localb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = expand_env_placeholder(c.text, env);
    // Must be an ASSERT: once both sides agree on having a value, a result in `got` means that
    // *c.want below may be read.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      // Compares the raw text, because comparing two paths goes by component and would accept
      // "/a//b" for "/a/b".
      EXPECT_EQ(got->native(), *c.want);
    }
  }
}

}  // namespace
}  // namespace velmor::agents
