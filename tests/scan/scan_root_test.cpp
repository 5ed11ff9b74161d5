// Scanning one root on the real disk: the record of a skill, where the walk stops, the folder
// rules of agent and project folders, links (inside, into the library, into a foreign store,
// outside, broken, looping), special files, and every issue the walk makes.
#include "scan/scan_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/io_error.h"
#include "records/json.h"
#include "scan/messages.h"
#include "scan/scan_fixture.h"
#include "support/deep_folder.h"
#include "support/fixture_tree.h"

namespace velmor::scan {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::birth_millis;
using testing::expected_content_hash;
using testing::issue_lines;
using testing::make_link;
using testing::openssl_sha256;
using testing::set_mtime;
using testing::skill_paths;
using testing::TempDir;
using testing::write_file;
using testing::write_skill;
using Paths = std::vector<std::string>;

// Builds real folder trees below a temporary folder and scans them as one of two kinds of root. An
// agent scan names its tool and a library, a project scan has neither, and many tests run both on
// like trees to show where the rules differ. Skills are compared as ordered path lists, issues as
// "code path" lines. Trees are complete before a scan starts, and times or permissions are set
// after the writes that would disturb them.
class ScanRootTest : public ::testing::Test {
 protected:
  // The tool name and the library make this an agent scan: hidden folders are skipped, and links
  // into the library or the foreign store are accepted.
  RootScan scan_agent() { return scan_root(agent, "claude-code", library, home); }
  // With no tool and no library the root counts as a project: hidden folders are walked, a fixed
  // set of folder names is skipped, and the tool is worked out from each skill's path.
  RootScan scan_project() { return scan_root(project, std::nullopt, std::nullopt, home); }
  // Scan results hold resolved paths, so expected ones are resolved too. The path must exist, or
  // canonical throws. For a link it gives the target, which is why tests that expect the link's
  // own path append its name to the resolved parent.
  std::string real(const stdfs::path& path) const { return stdfs::canonical(path).string(); }

  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  TempDir dir;
  stdfs::path home = dir / "home";
  stdfs::path library = dir / "library";
  stdfs::path agent = dir / "agent" / "skills";
  stdfs::path project = dir / "project";
};

TEST_F(ScanRootTest, TheRecordOfOneSkill) {
  const std::string text =
      "---\nname: PDF Tools\nslug: pdf-tools\nicon: \"📄\"\ndescription: Reads PDFs\n"
      "version: 1.2.0\n---\n# PDF\n";
  write_skill(agent / "pdf", text);
  write_file(agent / "pdf" / "scripts" / "run.sh", "#!/bin/sh\n", 0755);
  // This is the newest time that counts: 1700000000 s and 123456789 ns become 1700000000123 ms,
  // with the rest of the nanoseconds cut off. The script and the skill folder itself are older.
  set_mtime(agent / "pdf" / "SKILL.md", 1700000000, 123456789);
  set_mtime(agent / "pdf" / "scripts" / "run.sh", 1600000000, 0);
  set_mtime(agent / "pdf" / "scripts", 1800000000, 0);  // a sub-folder's own time never counts
  // Set last, because creating entries in the folder would move its time to the present.
  set_mtime(agent / "pdf", 1500000000, 0);

  const RootScan scan = scan_agent();
  EXPECT_TRUE(scan.issues.empty());
  ASSERT_EQ(scan.skills.size(), 1u);
  const json want = {
      {"name", "PDF Tools"},
      {"path", real(agent / "pdf")},
      {"slug", "pdf-tools"},
      {"icon", "📄"},
      {"agentToolType", "claude-code"},
      {"contentHash", openssl_sha256(text)},
      {"directoryHash",
       expected_content_hash({{"SKILL.md", text}, {"scripts/run.sh", "#!/bin/sh\n"}})},
      {"version", "1.2.0"},
      {"description", "Reads PDFs"},
      {"source", "tool_installed"},
      {"projectRoot", nullptr},
      {"foreignStore", nullptr},
      {"libraryLink", nullptr},
      {"createdAt", birth_millis(agent / "pdf") ? json(*birth_millis(agent / "pdf")) : json()},
      {"modifiedAt", 1700000000123u},
  };
  // Comparing parsed JSON ignores the order of keys but still tells a null field from a missing
  // one, so every absent value has to be written out as null.
  EXPECT_EQ(json::parse(records::to_json(scan.skills[0])), want);
}

TEST_F(ScanRootTest, NameFallsBackToTheFolderAndAbsentFieldsAreNull) {
  write_skill(project / "plain-skill", "no front matter\n");
  const RootScan scan = scan_project();
  ASSERT_EQ(scan.skills.size(), 1u);
  const records::ScannedSkill& skill = scan.skills[0];
  EXPECT_EQ(skill.name, "plain-skill");
  // Without front matter these optional fields stay empty; only the name has a fallback.
  EXPECT_FALSE(skill.slug || skill.icon || skill.version || skill.description);
  EXPECT_EQ(skill.source, records::ScannedSkillSource::Project);
  EXPECT_EQ(skill.project_root, real(project));
  EXPECT_EQ(skill.agent_tool_type, "project");
}

// A folder with a SKILL.md is reported and not searched further, so "inner" and "nested" never
// appear. This holds for the root as well: a project that is itself a skill gives exactly one
// result. Folders without a SKILL.md, such as "group" and "a", are passed through at any depth.
TEST_F(ScanRootTest, TheWalkStopsAtSkillFolders) {
  write_skill(project);
  write_skill(project / "inner");
  write_skill(agent / "outer");
  write_skill(agent / "outer" / "nested");
  write_skill(agent / "group" / "a" / "deep");
  EXPECT_EQ(skill_paths(scan_project().skills), Paths{real(project)});
  EXPECT_EQ(skill_paths(scan_agent().skills),
            (Paths{real(agent / "group" / "a" / "deep"), real(agent / "outer")}));
}

// The same names are laid out under both roots. The project scan drops .git, .pnpm-store,
// node_modules and the build output names, matched with letter case, so ".Git" and "Node_Modules"
// are still walked. The agent scan drops names that start with a dot and walks all the others,
// node_modules included.
TEST_F(ScanRootTest, SkippedFolders) {
  for (const char* name : {".git", "dist", "build", "target", "output", ".pnpm-store",
                           "node_modules", ".Git", "Node_Modules", ".hidden", "plain"}) {
    write_skill(project / "sub" / name / "s");
    write_skill(agent / "sub" / name / "s");
  }
  // A hidden folder directly below the agent root is skipped even though it is a skill itself.
  write_skill(agent / ".hidden-skill");
  Paths project_want;
  for (const char* name : {".Git", ".hidden", "Node_Modules", "plain"}) {
    project_want.push_back(real(project / "sub" / name / "s"));
  }
  Paths agent_want;
  for (const char* name :
       {"Node_Modules", "build", "dist", "node_modules", "output", "plain", "target"}) {
    agent_want.push_back(real(agent / "sub" / name / "s"));
  }
  // Equal names leave the path to decide the result order, so the expected paths are sorted the
  // same way.
  std::sort(project_want.begin(), project_want.end());
  std::sort(agent_want.begin(), agent_want.end());
  EXPECT_EQ(skill_paths(scan_project().skills), project_want);  // all named "s": path order
  EXPECT_EQ(skill_paths(scan_agent().skills), agent_want);
  // The root's own name is never tested.
  write_skill(dir / ".hidden-root" / "s");
  EXPECT_EQ(skill_paths(scan_root(dir / ".hidden-root", "codex", std::nullopt, home).skills),
            Paths{real(dir / ".hidden-root" / "s")});
  write_skill(dir / "node_modules" / "s");
  EXPECT_EQ(skill_paths(scan_root(dir / "node_modules", std::nullopt, std::nullopt, home).skills),
            Paths{real(dir / "node_modules" / "s")});
}

TEST_F(ScanRootTest, ProjectSkillsBelongToTheToolWhoseFolderHoldsThem) {
  struct Case {
    const char* folder;
    const char* want;
  } const cases[] = {
      {".cursor/skills/a", "cursor"},
      {".claude/.cursor/b", "cursor"},  // ".cursor" wins wherever it is
      {".claude/skills/c", "claude-code"},
      {".gemini/.codex/d", "codex"},  // table order, not path order
      {".augment/e", "augment"},
      {"tools/f", "project"},
      {".config/opencode/g", "project"},  // a home folder with a separator never matches
      {"sub/.qwen/h", "qwen-code"},
  };
  // The folder text doubles as the skill's name, so each record can be found again although the
  // scan sorts its results differently from the table.
  for (const Case& c : cases)
    write_skill(project / c.folder, "---\nname: " + std::string(c.folder) + "\n---\n");
  const RootScan scan = scan_project();
  // Checked first, so that an extra or lost skill shows up even if all the lookups below succeed.
  ASSERT_EQ(scan.skills.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const auto found = std::find_if(scan.skills.begin(), scan.skills.end(),
                                    [&](const auto& s) { return s.name == c.folder; });
    ASSERT_NE(found, scan.skills.end());
    EXPECT_EQ(found->agent_tool_type, c.want);
  }
  // The project folder's own components do not count.
  write_skill(dir / ".claude" / "proj" / "x");
  const RootScan inside = scan_root(dir / ".claude" / "proj", std::nullopt, std::nullopt, home);
  ASSERT_EQ(inside.skills.size(), 1u);
  EXPECT_EQ(inside.skills[0].agent_tool_type, "project");
}

// Names compare by byte value, so "Beta" comes before "alpha" and "beta" comes last. The two
// skills named "alpha" tie, and their paths put "m" before "z".
TEST_F(ScanRootTest, SortedByNameThenPath) {
  write_skill(agent / "z", "---\nname: alpha\n---\n");
  write_skill(agent / "a", "---\nname: beta\n---\n");
  write_skill(agent / "m", "---\nname: alpha\n---\n");
  write_skill(agent / "B", "---\nname: Beta\n---\n");
  EXPECT_EQ(skill_paths(scan_agent().skills),
            (Paths{real(agent / "B"), real(agent / "m"), real(agent / "z"), real(agent / "a")}));
}

// A root that cannot be resolved is reported with the text it was given, down to the doubled slash
// at the end. A root that exists but is a file resolves, so its issue carries the resolved path.
TEST_F(ScanRootTest, RootProblems) {
  write_file(dir / "a-file", "x");
  struct Case {
    const char* name;
    std::string root;
    Paths want;
  } const cases[] = {
      {"missing, text kept as given",
       (dir / "missing").string() + "//",
       {"unreadable_directory " + (dir / "missing").string() + "//"}},
      {"a file: its listing fails",
       (dir / "a-file").string(),
       {"unreadable_directory " + real(dir / "a-file")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RootScan scan = scan_root(c.root, std::nullopt, std::nullopt, home);
    EXPECT_TRUE(scan.skills.empty());
    EXPECT_EQ(issue_lines(scan.issues), c.want);
    for (const auto& issue : scan.issues) EXPECT_FALSE(issue.message.empty());
  }
}

TEST_F(ScanRootTest, EntryProblemsInAProject) {
  // Bytes that are not UTF-8 make the skill unreadable instead of being replaced, and the issue
  // names the folder, not the SKILL.md in it.
  write_file(project / "bad-utf8" / "SKILL.md", "name: \xff\xfe\n");
  make_link(dir / "nowhere", project / "broken");
  // Two links that point at each other never resolve, so each of them gives an issue of its own.
  make_link(project / "loop-b", project / "loop-a");
  make_link(project / "loop-a", project / "loop-b");
  write_skill(dir / "outside" / "s");
  make_link(dir / "outside", project / "out");
  // Only an agent scan accepts links into this store. From a project the same link is an outside
  // link.
  write_skill(home / ".skills-manager" / "skills" / "m");
  make_link(home / ".skills-manager" / "skills" / "m", project / "store-link");
  write_skill(project / "good");

  const RootScan scan = scan_project();
  EXPECT_EQ(skill_paths(scan.skills), Paths{real(project / "good")});
  std::vector<std::string> lines = issue_lines(scan.issues);
  // Both lists are sorted, so the check does not depend on the order in which the folder lists its
  // entries.
  std::sort(lines.begin(), lines.end());
  // Link issues carry the link's own path. Resolving it here would give the target for "out" and
  // throw for "broken", so the link name is appended to the resolved project instead.
  Paths want = {
      "link_outside_root " + real(project) + "/out",
      "link_outside_root " + real(project) + "/store-link",
      "unreadable_skill " + real(project / "bad-utf8"),
      "unreadable_skill " + real(project) + "/broken",
      "unreadable_skill " + real(project) + "/loop-a",
      "unreadable_skill " + real(project) + "/loop-b",
  };
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
  for (const auto& issue : scan.issues) {
    if (issue.code == "link_outside_root") {
      EXPECT_EQ(issue.message, "符号链接指向扫描根目录外部，已跳过");
    } else {
      EXPECT_FALSE(issue.message.empty());
    }
  }
}

// The links form cycles: "to-root" and "up" both lead from "real" back to the project. The walk
// must still end, report the skill once under its real path whichever way it got there first, and
// treat none of these links as a problem.
TEST_F(ScanRootTest, LinksInsideTheRoot) {
  write_skill(project / "real" / "s");
  make_link(project / "real", project / "a-link");  // listed before "real" or not: one report
  make_link(project, project / "real" / "to-root");
  make_link("..", project / "real" / "up");
  const RootScan scan = scan_project();
  EXPECT_EQ(skill_paths(scan.skills), Paths{real(project / "real" / "s")});
  EXPECT_TRUE(scan.issues.empty()) << ::testing::PrintToString(issue_lines(scan.issues));
}

// What the program itself moves aside while it replaces or removes a target (".velmor-replace-",
// ".velmor-uninstall-" ...) sits in the scanned folders only for a moment and is never a skill,
// even when it is a link to a skill folder outside.
TEST_F(ScanRootTest, EntriesTheProgramStagedAsideAreNeverSkills) {
  write_skill(dir / "outside" / "s");
  write_skill(agent / "kept");
  make_link(dir / "outside" / "s", agent / ".velmor-replace-1234-kept");
  // A project scan does walk ordinary hidden folders, so this one is left out because of its
  // prefix and not because of the leading dot.
  write_skill(project / ".velmor-uninstall-5678" / "s");
  write_skill(project / "sub" / "s");
  EXPECT_EQ(skill_paths(scan_agent().skills), Paths{real(agent / "kept")});
  EXPECT_EQ(skill_paths(scan_project().skills), Paths{real(project / "sub" / "s")});
}

// The root is not in the visited set at first, so a link back to it walks it once more: only
// folders not yet entered are entered, but problems of its direct entries show twice.
TEST_F(ScanRootTest, ALinkToTheRootWalksItOnceMore) {
  write_skill(project / "sub" / "s");
  make_link(dir / "nowhere", project / "broken");
  make_link(project, project / "again");
  const RootScan scan = scan_project();
  EXPECT_EQ(skill_paths(scan.skills), Paths{real(project / "sub" / "s")});
  const std::string broken = "unreadable_skill " + real(project) + "/broken";
  EXPECT_EQ(issue_lines(scan.issues), (Paths{broken, broken}));
}

// A link to a skill folder and a link to a folder of skills are both followed, and the paths
// reported stay on the agent's side. Only the direct link fills library_link; skills found below a
// linked group leave it empty.
TEST_F(ScanRootTest, LinksIntoTheLibraryFromAnAgentFolder) {
  write_skill(library / "pdf");
  write_skill(library / "group" / "one");
  write_skill(library / "group" / "two");
  write_skill(library / ".spaces" / "ws" / "hidden");
  make_link(library / "pdf", agent / "pdf-link");
  make_link(library / "group", agent / "group-link");
  // The target is a hidden folder of the library, so the link is passed over with neither a skill
  // nor an issue.
  make_link(library / ".spaces", agent / "spaces-link");

  const RootScan scan = scan_agent();
  EXPECT_TRUE(scan.issues.empty()) << ::testing::PrintToString(issue_lines(scan.issues));
  ASSERT_EQ(scan.skills.size(), 3u);
  const std::string link_root = real(agent);
  // The order follows the names "one", "pdf" and "two", so the direct link is at index 1. Its name
  // comes from the library folder, not from "pdf-link".
  EXPECT_EQ(skill_paths(scan.skills), (Paths{link_root + "/group-link/one", link_root + "/pdf-link",
                                             link_root + "/group-link/two"}));
  EXPECT_EQ(scan.skills[1].library_link, real(library / "pdf"));
  EXPECT_EQ(scan.skills[0].library_link, std::nullopt);
  EXPECT_EQ(scan.skills[2].library_link, std::nullopt);
  for (const auto& skill : scan.skills) EXPECT_EQ(skill.foreign_store, std::nullopt);
  // The hashes and name come from the real folder.
  EXPECT_EQ(scan.skills[1].name, "pdf");

  // Without a usable library root the same links are outside links.
  const RootScan without = scan_root(agent, "claude-code", dir / "no-library", home);
  EXPECT_TRUE(without.skills.empty());
  // One issue for each link, now including the one to ".spaces", which was passed over silently
  // while the library was known.
  EXPECT_EQ(without.issues.size(), 3u);
  for (const auto& issue : without.issues) EXPECT_EQ(issue.code, "link_outside_root");
}

TEST_F(ScanRootTest, LinksIntoTheForeignStoreFromAnAgentFolder) {
  const stdfs::path store = home / ".skills-manager" / "skills";
  write_skill(store / "m", "---\nname: managed\n---\n");
  write_skill(store / ".hidden");
  write_skill(dir / "elsewhere" / "e");
  make_link(store / "m", agent / "m");
  // Hidden entries of the store are dropped silently: the only issue expected below is the one for
  // "e".
  make_link(store / ".hidden", agent / "h");
  make_link(dir / "elsewhere" / "e", agent / "e");
  const RootScan scan = scan_agent();
  ASSERT_EQ(scan.skills.size(), 1u);
  // The link's own path is wanted here; resolving it would lead into the store.
  EXPECT_EQ(scan.skills[0].path, real(agent) + "/m");
  EXPECT_EQ(scan.skills[0].foreign_store, ".skills-manager");
  EXPECT_EQ(scan.skills[0].library_link, std::nullopt);
  EXPECT_EQ(issue_lines(scan.issues), Paths{"link_outside_root " + real(agent) + "/e"});
  // No profile folder: no store, so the link is an outside link.
  const RootScan no_home = scan_root(agent, "claude-code", library, std::nullopt);
  EXPECT_TRUE(no_home.skills.empty());
}

// Opening a FIFO for reading normally blocks until a writer appears, so a walk that opened one of
// these would hang the test. Pipes are placed beside a skill, inside a skill and in the place of a
// SKILL.md.
TEST_F(ScanRootTest, SpecialFilesNeverStallTheWalk) {
  stdfs::create_directories(project / "fifo-skill" / "below" / "s");
  ASSERT_EQ(mkfifo((project / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((project / "fifo-skill" / "SKILL.md").c_str(), 0644), 0);
  write_skill(project / "fifo-skill" / "below" / "s");
  write_skill(project / "with-fifo");
  ASSERT_EQ(mkfifo((project / "with-fifo" / "pipe").c_str(), 0644), 0);
  const RootScan scan = scan_project();
  // A SKILL.md that is a FIFO makes no skill: the folder is walked as an ordinary one.
  EXPECT_EQ(skill_paths(scan.skills),
            (Paths{real(project / "fifo-skill" / "below" / "s"), real(project / "with-fifo")}));
  EXPECT_TRUE(scan.issues.empty());
  // The pipe adds nothing to the folder hash, which equals that of a folder holding SKILL.md
  // alone.
  EXPECT_EQ(scan.skills[1].directory_hash, expected_content_hash({{"SKILL.md", "# skill\n"}}));
}

TEST_F(ScanRootTest, PermissionProblemsAreTheirOwnCode) {
  write_skill(project / "locked-skill");
  stdfs::create_directories(project / "locked-folder" / "s");
  write_skill(project / "open");
  // Permissions are taken away only after the whole tree has been written. The locked file is
  // reported under its skill folder, and the locked folder under its own path.
  chmod((project / "locked-skill" / "SKILL.md").c_str(), 0);
  chmod((project / "locked-folder").c_str(), 0);
  // The scan needs a process without root rights, since root could read both locked entries. The
  // child's memory is its own, so the outcome travels as text: the issues as JSON, a newline, then
  // the number of skills.
  const std::string answer = testing::run_as_nobody(dir.path(), [&] {
    const RootScan scan = scan_root(project, std::nullopt, std::nullopt, home);
    return records::to_json(scan.issues) + "\n" + records::to_json(scan.skills.size());
  });
  // Splitting at the first newline relies on the issue JSON being written on a single line.
  const json issues = json::parse(answer.substr(0, answer.find('\n')));
  std::vector<std::string> lines;
  for (const json& issue : issues) {
    lines.push_back(issue["code"].get<std::string>() + " " + issue["path"].get<std::string>());
  }
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Paths{"permission_denied " + real(project / "locked-folder"),
                          "permission_denied " + real(project / "locked-skill")}));
  // The one skill left is "open"; the locked skill gives an issue in place of a record.
  EXPECT_EQ(answer.substr(answer.find('\n') + 1), "1");
}

// The depth here comes from links, not from nested folders. A walk that called itself once per
// folder would need about 2,000 nested calls, more than the small stack is meant to hold.
TEST_F(ScanRootTest, ALongChainOfLinksIsWalkedOnASmallStack) {
  // f0/next -> ../f1, f1/next -> ../f2, ...; the skill waits at the end of the chain.
  constexpr int kFolders = 2'000;
  for (int i = 0; i + 1 < kFolders; ++i) {
    make_link("../f" + std::to_string(i + 1), project / ("f" + std::to_string(i)) / "next");
  }
  write_skill(project / ("f" + std::to_string(kFolders - 1)) / "end", "---\nname: end\n---\n");
  // Declared outside the callback, so the result is still there once the small stack is gone.
  RootScan scan;
  testing::run_on_small_stack([&] { scan = scan_project(); });
  // The message after << is evaluated only when the check fails, that is when there is at least
  // one issue, so front() is never called on an empty list.
  EXPECT_TRUE(scan.issues.empty()) << issue_lines(scan.issues).front();
  // The skill is reported under its resolved folder, f1999/end, not under the long route of "next"
  // links.
  EXPECT_EQ(skill_paths(scan.skills),
            Paths{real(project / ("f" + std::to_string(kFolders - 1)) / "end")});
}

TEST_F(ScanRootTest, FoldersBeyondAnyPathEndInOneIssue) {
  write_skill(project / "near", "---\nname: near\n---\n");
  // Each level adds two characters, "/d", so 3,000 levels add 6,000 and go well past PATH_MAX,
  // which is 4,096 on Linux.
  testing::DeepChain chain(project, 3'000);
  RootScan scan;
  testing::run_on_small_stack([&] { scan = scan_project(); });
  EXPECT_EQ(skill_paths(scan.skills), Paths{real(project / "near")});
  // The walk gives up at the first folder it cannot open, so the levels below it add no further
  // issues.
  ASSERT_EQ(scan.issues.size(), 1u);
  // The first folder whose path is too long to open.
  std::string first_too_long = real(project);
  while (first_too_long.size() < PATH_MAX) first_too_long += "/d";
  EXPECT_EQ(issue_lines(scan.issues),
            std::vector<std::string>{"unreadable_directory " + first_too_long});
  EXPECT_EQ(scan.issues[0].message, io_error_text(ENAMETOOLONG));
}

}  // namespace
}  // namespace velmor::scan
