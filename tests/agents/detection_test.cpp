// Agent detection against a fake home and fake programs on a temporary PATH: instances and their
// folders, environment-moved folders, duplicates, the PATH rules, editor extensions, install
// paths, and versions from programs that answer, stay silent, hang or flood their output.
#include "agents/detection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "agents/fake_programs.h"
#include "records/json.h"
#include "support/fixture_tree.h"

namespace velmor::agents {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::fake_context;
using testing::make_link;
using testing::read_text;
using testing::TempDir;
using testing::write_file;
using testing::write_program;

// An unknown id throws, so a mistyped id fails the test instead of passing as "nothing detected".
const AgentToolSpec& row(std::string_view id) {
  for (const AgentToolSpec& tool : AGENT_TOOL_SPECS) {
    if (tool.id == id) return tool;
  }
  throw std::logic_error("no such row");
}

// Goes through the product's own JSON writer and parses the text back, so a comparison covers key
// names and nulls but not key order or spacing.
json as_json(const std::vector<records::AgentInstance>& instances) {
  return json::parse(records::to_json(instances));
}

std::vector<std::string> config_dirs(const std::vector<records::AgentInstance>& instances) {
  std::vector<std::string> dirs;
  for (const auto& instance : instances) dirs.push_back(instance.config_dir.value_or("<none>"));
  return dirs;
}

// Each call of detect() builds a new context from the current home and env, so a test may change
// either one between calls. A context already built holds its own copy of env and does not see
// later changes.
class DetectionTest : public ::testing::Test {
 protected:
  DetectionContext context() {
    DetectionContext c = fake_context(home, env);
    // Far below the 60 second sleeps of the hanging programs, so those cases end soon, yet ample
    // for a script that only echoes.
    c.probe_limits.time_limit = std::chrono::milliseconds(1500);
    return c;
  }
  std::vector<records::AgentInstance> detect(std::string_view id) {
    return detect_agent_tool(row(id), context());
  }
  std::string text(const stdfs::path& p) const { return p.string(); }

  // Must stay the first member: home, bin and env are initialised from it in the order of
  // declaration.
  TempDir dir;
  stdfs::path home = dir / "home";
  stdfs::path bin = dir / "bin";
  // PATH holds the test's bin folder alone, so agent programs installed on the machine are not
  // found through the real PATH.
  std::map<std::string, std::string> env{{"PATH", bin.string()}};
};

// A folder and a program are each enough for an instance. The folder alone gives an id ending in
// its path, with null version and binary; the program alone gives the id "codex:default" and a
// null configDir; with neither, the list is empty.
TEST_F(DetectionTest, FolderWithoutProgramAndProgramWithoutFolder) {
  stdfs::create_directories(home / ".claude" / "skills");
  write_program(bin / "codex", "echo 'codex-cli 0.41.0'");
  EXPECT_EQ(as_json(detect("claude-code")),
            json::parse(R"([{"instanceId":"claude-code:)" + text(home / ".claude") +
                        R"(","toolType":"claude-code","version":null,"adapter":"claude",
                        "skillDirs":[")" +
                        text(home / ".claude" / "skills") + R"("],"configDir":")" +
                        text(home / ".claude") + R"(","binaryPath":null,"detectionSources":[]}])"));
  EXPECT_EQ(as_json(detect("codex")),
            json::parse(R"([{"instanceId":"codex:default","toolType":"codex",
                        "version":"codex-cli 0.41.0","adapter":"codex","skillDirs":[],
                        "configDir":null,"binaryPath":")" +
                        text(bin / "codex") + R"(","detectionSources":[{"kind":"cli"}]}])"));
  EXPECT_TRUE(detect("gemini-cli").empty());
}

// The expected lists are in order of path text, not "home first": ".CLAUDE" comes before ".claude"
// because 'C' (67) is less than 'c' (99). A folder that both home and the variable lead to is
// listed once, under the spelling without a trailing separator.
TEST_F(DetectionTest, FoldersNamedByTheEnvironment) {
  struct Case {
    const char* name;
    std::vector<std::string> make;  // folders created below the test folder
    std::optional<std::string> variable;
    std::vector<std::string> want;  // configDir of each instance, in order
  } const cases[] = {
      {"home folder only", {"home/.claude"}, std::nullopt, {"home/.claude"}},
      {"other folder besides home", {"home/.claude", "moved"}, "moved", {"home/.claude", "moved"}},
      {"spelled as the join", {"home/.claude"}, "home/.claude", {"home/.claude"}},
      {"trailing separator is the same folder",
       {"home/.claude"},
       "home/.claude/",
       {"home/.claude"}},
      {"other letter case is another folder",
       {"home/.claude", "home/.CLAUDE"},
       "home/.CLAUDE",
       {"home/.CLAUDE", "home/.claude"}},
      {"variable names a missing folder", {"home/.claude"}, "gone", {"home/.claude"}},
      {"variable only", {"elsewhere"}, "elsewhere", {"elsewhere"}},
      {"variable names a file", {}, "file", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, with home moved into it, keeps the folders of one case out of the
    // next.
    TempDir root;
    home = root / "home";
    stdfs::create_directories(home);
    // Made in every case, but only the last one points the variable at it, to show that an
    // existing path which is no folder gives no instance.
    write_file(root / "file", "");
    for (const std::string& folder : c.make) stdfs::create_directories(root / folder);
    // env belongs to the fixture and lives through the whole loop, so the value of the previous
    // case has to go before a case without a variable.
    env.erase("CLAUDE_CONFIG_DIR");
    if (c.variable) env["CLAUDE_CONFIG_DIR"] = (root / *c.variable).string();
    std::vector<std::string> want;
    for (const std::string& folder : c.want) want.push_back((root / folder).string());
    EXPECT_EQ(config_dirs(detect("claude-code")), want);
  }
}

TEST_F(DetectionTest, EachInstanceOfARowStartsTheProgramAndSharesItsFindings) {
  const stdfs::path log = dir / "runs.log";
  // Every start appends one line to the log, which makes starts countable without touching
  // standard output, where the version is read from.
  write_program(bin / "claude", "echo run >> '" + log.string() + "'; echo 2.1.0");
  stdfs::create_directories(home / ".claude");
  stdfs::create_directories(dir / "moved" / "skills");
  env["CLAUDE_CONFIG_DIR"] = (dir / "moved").string();
  const auto instances = detect("claude-code");
  ASSERT_EQ(config_dirs(instances),
            (std::vector<std::string>{text(dir / "home" / ".claude"), text(dir / "moved")}));
  for (const auto& instance : instances) {
    EXPECT_EQ(instance.binary_path, text(bin / "claude"));
    EXPECT_EQ(instance.version, "2.1.0");
    EXPECT_EQ(instance.detection_sources.size(), 1u);
  }
  EXPECT_TRUE(instances[0].skill_dirs.empty());
  EXPECT_EQ(instances[1].skill_dirs, std::vector<std::string>{text(dir / "moved" / "skills")});
  EXPECT_EQ(instances[1].instance_id, "claude-code:" + text(dir / "moved"));
  // Two lines for two instances: the program is started once for each instance, not once for the
  // row.
  EXPECT_EQ(read_text(log), "run\nrun\n");
}

TEST_F(DetectionTest, OtherEnvironmentMovedFolders) {
  stdfs::create_directories(dir / "codex-home" / "skills");
  stdfs::create_directories(dir / "dsh-home");
  env["CODEX_HOME"] = (dir / "codex-home").string();
  env["DSH_HOME"] = (dir / "dsh-home").string();
  EXPECT_EQ(config_dirs(detect("codex")), std::vector<std::string>{text(dir / "codex-home")});
  EXPECT_EQ(config_dirs(detect("deepseek-harness")),
            std::vector<std::string>{text(dir / "dsh-home")});
  // Rows without a variable ignore one of the same shape.
  env["GEMINI_HOME"] = (dir / "codex-home").string();
  // The folder named by GEMINI_HOME exists and even holds a skills folder, so the list can be
  // empty only because the variable is not consulted.
  EXPECT_TRUE(detect("gemini-cli").empty());
}

// The config folder exists in each case, so there is one instance throughout and only its
// skill_dirs changes. A link counts when it leads to a folder; a file or a broken link does not.
TEST_F(DetectionTest, SkillFolders) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the paths they need
    // are passed in from the loop.
    void (*make)(const stdfs::path& config, const stdfs::path& elsewhere);
    bool has_skills;
  } const cases[] = {
      {"no skills folder", [](const stdfs::path&, const stdfs::path&) {}, false},
      {"skills folder",
       [](const stdfs::path& c, const stdfs::path&) { stdfs::create_directories(c / "skills"); },
       true},
      {"skills is a file",
       [](const stdfs::path& c, const stdfs::path&) { write_file(c / "skills", ""); }, false},
      {"skills links to a folder",
       [](const stdfs::path& c, const stdfs::path& e) {
         stdfs::create_directories(e);
         make_link(e, c / "skills");
       },
       true},
      {"skills is a broken link",
       [](const stdfs::path& c, const stdfs::path& e) { make_link(e / "gone", c / "skills"); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    home = root / "home";
    stdfs::create_directories(home / ".qwen");
    c.make(home / ".qwen", root / "elsewhere");
    const auto instances = detect("qwen-code");
    // ASSERT rather than EXPECT, because the next check indexes the list and must not run when it
    // is empty.
    ASSERT_EQ(instances.size(), 1u);
    // For the linked folder the expected path is still the one below the config folder, not the
    // link's target.
    EXPECT_EQ(instances[0].skill_dirs,
              c.has_skills ? std::vector<std::string>{text(home / ".qwen" / "skills")}
                           : std::vector<std::string>{});
  }
}

// The folders are made in the reverse of the expected order, so order of creation cannot pass for
// sorting. ".augment" is a prefix of ".augment-code" and therefore comes first.
TEST_F(DetectionTest, HomeFoldersInPathOrderAndWithSeparators) {
  stdfs::create_directories(home / ".augment-code");
  stdfs::create_directories(home / ".augment");
  stdfs::create_directories(home / ".config" / "opencode" / "skills");
  EXPECT_EQ(config_dirs(detect("augment")),
            (std::vector<std::string>{text(home / ".augment"), text(home / ".augment-code")}));
  const auto opencode = detect("opencode");
  ASSERT_EQ(opencode.size(), 1u);
  // The id is spelled out with forward slashes, which pins the exact text for a folder more than
  // one level below home.
  EXPECT_EQ(opencode[0].instance_id, "opencode:" + text(home) + "/.config/opencode");
}

TEST_F(DetectionTest, NoHomeMeansOnlyTheVariableAndThePath) {
  stdfs::create_directories(dir / "moved");
  env["CLAUDE_CONFIG_DIR"] = (dir / "moved").string();
  DetectionContext c = context();
  // The home is taken out of the finished context, since the fixture's helper always sets one.
  // PATH still names bin, which holds no program here, so the variable is the only source left.
  c.home.reset();
  EXPECT_EQ(config_dirs(detect_agent_tool(row("claude-code"), c)),
            std::vector<std::string>{text(dir / "moved")});
}

// The text is trimmed, standard error counts only when standard output gave nothing, and the exit
// status does not matter: "exit 2" still yields its text. In the last case cat has to see the end
// of its input at once, or the time limit would pass before 4.2 is printed.
TEST_F(DetectionTest, VersionsFromWhatTheProgramPrints) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> want;
  } const cases[] = {
      {"standard output", "echo '  1.0.3  '", "1.0.3"},
      {"standard error only", "echo 'kimi 0.5' >&2", "kimi 0.5"},
      {"prints nothing", "exit 0", std::nullopt},
      {"error exit with text", "echo 'bad flag but 9.9'; exit 2", "bad flag but 9.9"},
      {"standard output wins", "echo out; echo err >&2", "out"},
      {"reads no input", "cat; echo 4.2", "4.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is written again for each case, so the PATH lookup finds one program whose
    // behaviour changes.
    write_program(bin / "kimi", c.body);
    const auto instances = detect("kimi");
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].version, c.want);
  }
}

// In the first case the background sleep inherits standard output and holds it open after the
// shell has exited; the "1.0" already printed is then dropped and the version is null. The flood
// is the exception to the test's name: of 300000 letters the first 65536 (64 * 1024) are kept as
// the version, and the rest, with the final newline, is cut off.
TEST_F(DetectionTest, MisbehavingProgramsLeaveTheVersionNull) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> want;
  } const cases[] = {
      {"child keeps standard output open", "echo 1.0; sleep 60 & exit 0", std::nullopt},
      {"never closes its outputs", "exec sleep 60", std::nullopt},
      {"floods its output", "head -c 300000 /dev/zero | tr '\\0' a; echo", std::string(65536, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_program(bin / "grok", c.body);
    const auto instances = detect("grok");
    ASSERT_EQ(instances.size(), 1u);
    // The program is reported even when asking for its version fails, because finding it and
    // running it are separate results.
    EXPECT_EQ(instances[0].binary_path, text(bin / "grok"));
    EXPECT_EQ(instances[0].version, c.want);
  }
}

TEST_F(DetectionTest, AHangingProgramIsBoundedByTheDefaultLimit) {
  write_program(bin / "warp", "sleep 60");
  // Built with fake_context() directly, because context() would replace the time limit under test
  // with its own 1500 ms.
  DetectionContext c = fake_context(home, env);  // the product's own limits
  const auto instances = detect_agent_tool(row("warp"), c);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].version, std::nullopt);
}

// The folder "first" stays empty, so a search has to move past it. In "first::second" the empty
// middle entry stands for the current folder, so the copy in work wins over the one in second. Its
// path is expected as the bare "trae", not as an absolute path.
TEST_F(DetectionTest, PathSearchRules) {
  TempDir work;
  const stdfs::path first = dir / "first";
  const stdfs::path second = dir / "second";
  stdfs::create_directories(first);
  write_program(second / "trae", "echo second");
  write_program(work / "trae", "echo cwd");
  write_program(dir / "both" / "trae", "echo bare");
  write_program(dir / "both" / "trae.cmd", "echo cmd");
  write_program(dir / "cmd-only" / "trae.cmd", "echo cmd");
  // A folder with the program's name, placed ahead of a real program on the PATH, shows that the
  // search goes on past it.
  stdfs::create_directories(dir / "folder-named" / "trae");
  write_file(dir / "not-executable" / "trae", "echo x\n", 0644);

  struct Case {
    const char* name;
    std::optional<std::string> path;
    std::optional<std::string> want_binary;
    std::optional<std::string> want_version;
  } const cases[] = {
      {"empty entry is the current folder, in its place", first.string() + "::" + second.string(),
       "trae", "cwd"},
      {"a final empty entry", first.string() + ":", "trae", "cwd"},
      {"bare name before .cmd", (dir / "both").string(), text(dir / "both" / "trae"), "bare"},
      {".cmd is started directly", (dir / "cmd-only").string(), text(dir / "cmd-only" / "trae.cmd"),
       "cmd"},
      {"a folder does not count", (dir / "folder-named").string() + ":" + second.string(),
       text(second / "trae"), "second"},
      // Found without an execute bit; it just cannot tell its version.
      {"no execute bit needed", (dir / "not-executable").string(),
       text(dir / "not-executable" / "trae"), std::nullopt},
      {"PATH unset", std::nullopt, std::nullopt, std::nullopt},
  };
  const stdfs::path before = stdfs::current_path();
  // The empty PATH entries refer to the process's current folder, so it has to be the one that
  // holds the "cwd" program while the cases run.
  stdfs::current_path(work.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Erased, not set to an empty string: the last case needs PATH to be absent, and an empty
    // value would be a different input.
    env.erase("PATH");
    if (c.path) env["PATH"] = *c.path;
    const auto instances = detect("trae");
    // With PATH unset and no config folder under home there is nothing to report, so the list is
    // empty and there is no element to look at.
    if (!c.want_binary) {
      EXPECT_TRUE(instances.empty());
      continue;
    }
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].binary_path, c.want_binary);
    EXPECT_EQ(instances[0].version, c.want_version);
  }
  stdfs::current_path(before);
}

// Matches in several editors give one instance, not one for each: the binary and version come from
// a single match, while detectionSources names each editor that has one. First only the editor
// folders are filled, then a server folder and a PATH program are added, and at last the PATH
// program is removed.
TEST_F(DetectionTest, EditorExtensions) {
  const stdfs::path vscode = home / ".vscode" / "extensions";
  const stdfs::path server = home / ".vscode-server" / "extensions";
  const std::string program = "resources/native-binary/claude";
  write_program(vscode / "anthropic.claude-code-2.0.10" / program, "echo 2.0.10");
  write_program(vscode / "anthropic.claude-code-2.0.9" / program, "echo 2.0.9");
  write_program(home / ".cursor" / "extensions" / "anthropic.claude-code-1.0.0-linux-x64" / program,
                "echo cursor");
  write_program(home / ".antigravity" / "extensions" / "anthropic.claude-code-3" / program,
                "echo ag");
  // Not matches: letter case of the prefix, a file instead of the program, a prefix file.
  write_program(home / ".windsurf" / "extensions" / "Anthropic.claude-code-9" / program, "echo no");
  // Creates a folder at the very path where the program is expected, so the extension's name
  // matches but there is no file to start.
  stdfs::create_directories(home / ".vscodium" / "extensions" / "anthropic.claude-code-9" /
                            program);
  write_file(home / ".vscodium" / "extensions" / "anthropic.claude-code-file", "");

  auto instances = detect("claude-code");
  ASSERT_EQ(instances.size(), 1u);
  // Text order, not version order: "2.0.9" is greater than "2.0.10".
  EXPECT_EQ(as_json(instances)[0]["binaryPath"],
            text(vscode / "anthropic.claude-code-2.0.9" / program));
  EXPECT_EQ(as_json(instances)[0]["version"], "2.0.9");
  EXPECT_EQ(as_json(instances)[0]["detectionSources"],
            json::parse(R"([{"kind":"ide","ide":"vscode"},{"kind":"ide","ide":"cursor"},
                           {"kind":"ide","ide":"antigravity"}])"));

  // A match under .vscode-server wins over one under .vscode; the PATH comes first of all.
  write_program(server / "anthropic.claude-code-0.1" / program, "echo server");
  write_program(bin / "claude", "echo path");
  instances = detect("claude-code");
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].binary_path, text(bin / "claude"));
  EXPECT_EQ(instances[0].version, "path");
  // Both .vscode-server and .vscode now match, yet "vscode" is listed once, so the two folders
  // count as one editor. The PATH program adds "cli" in front and leaves the editor entries as
  // they were.
  EXPECT_EQ(
      as_json(instances)[0]["detectionSources"],
      json::parse(R"([{"kind":"cli"},{"kind":"ide","ide":"vscode"},{"kind":"ide","ide":"cursor"},
                           {"kind":"ide","ide":"antigravity"}])"));
  // With the PATH program gone the next choice shows. Version 0.1 under .vscode-server beats 2.0.9
  // under .vscode, so the editor folder decides first and the extension's name only ranks matches
  // within one folder.
  stdfs::remove(bin / "claude");
  EXPECT_EQ(detect("claude-code")[0].binary_path,
            text(server / "anthropic.claude-code-0.1" / program));
}

TEST_F(DetectionTest, CodexExtensionProgramWithExeAppended) {
  const stdfs::path file = home / ".cursor" / "extensions" / "openai.chatgpt-0.4.0" / "bin" /
                           "windows-x86_64" / "codex.exe";
  write_program(file, "echo win");
  const auto instances = detect("codex");
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].binary_path, text(file));
  EXPECT_EQ(instances[0].version, "win");
}

TEST_F(DetectionTest, InstallPathsExpandTheirPlaceholder) {
  // These are absolute paths outside the temporary folder, so a real install would be detected as
  // well and the expected empty list could not hold.
  if (stdfs::exists("/usr/local/bin/codex") || stdfs::exists("/Applications/Codex.app")) {
    GTEST_SKIP() << "this machine has a real codex install path";
  }
  // The value is inserted verbatim, so the file's name holds the backslashes.
  const stdfs::path program = dir / "la\\Codex\\codex.exe";
  // Backslashes are ordinary characters in a POSIX file name, so this is one file directly in the
  // test folder. With LOCALAPPDATA set to <dir>/la, the expanded path is <dir>/la\Codex\codex.exe,
  // which is exactly that name.
  write_program(program, "echo desktop");
  // The file already exists at this point, so the empty result comes from the unset variable and
  // not from a missing program.
  EXPECT_TRUE(detect("codex").empty()) << "LOCALAPPDATA unset: those paths are not tried";
  env["LOCALAPPDATA"] = (dir / "la").string();
  const auto instances = detect("codex");
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].binary_path, text(program));
  EXPECT_EQ(instances[0].version, "desktop");
  EXPECT_EQ(as_json(instances)[0]["detectionSources"], json::parse(R"([{"kind":"desktop"}])"));
}

// The first row yields two instances, one for the home folder and one for the moved folder, and
// every other row yields one, so 24 rows make 25 instances. Each program prints its own name, so a
// version attached to the wrong row shows up.
TEST_F(DetectionTest, CollectAgentInstancesKeepsTableOrderWithAllProgramsAtOnce) {
  // Every row's program answers with its own name after a short pause, later rows sooner.
  for (size_t i = 0; i < AGENT_TOOL_SPECS.size(); ++i) {
    const AgentToolSpec& tool = AGENT_TOOL_SPECS[i];
    // The pause is one digit of hundredths of a second: row 0 gives 24 % 10 = 4, so 0.04 s, row 4
    // gives 0.00 s and row 5 gives 0.09 s. Programs started together therefore finish out of table
    // order, and the result must not follow the order of finishing.
    write_program(bin / tool.cli,
                  "sleep 0.0" + std::to_string((24 - i) % 10) + "; echo " + std::string(tool.cli));
  }
  stdfs::create_directories(home / ".claude");
  stdfs::create_directories(dir / "moved");
  env["CLAUDE_CONFIG_DIR"] = (dir / "moved").string();
  const auto instances = collect_agent_instances(context());
  ASSERT_EQ(instances.size(), 25u);
  EXPECT_EQ(instances[0].instance_id, "claude-code:" + text(home / ".claude"));
  EXPECT_EQ(instances[1].instance_id, "claude-code:" + text(dir / "moved"));
  for (size_t i = 1; i < AGENT_TOOL_SPECS.size(); ++i) {
    // Shifted by one because the first row takes up both index 0 and index 1; row 1 is found at
    // index 2.
    const records::AgentInstance& instance = instances[i + 1];
    SCOPED_TRACE(AGENT_TOOL_SPECS[i].id);
    EXPECT_EQ(instance.tool_type, AGENT_TOOL_SPECS[i].id);
    EXPECT_EQ(instance.instance_id, std::string(AGENT_TOOL_SPECS[i].id) + ":default");
    EXPECT_EQ(instance.version, std::string(AGENT_TOOL_SPECS[i].cli));
  }
  EXPECT_EQ(instances[0].version, "claude");
  EXPECT_EQ(instances[1].version, "claude");
}

}  // namespace
}  // namespace velmor::agents
