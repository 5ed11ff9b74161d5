// Which folders the scan watcher observes, and in which mode, for agent folders, the library
// root and project folders of several shapes.
#include "watcher/watch_targets.h"

#include <gtest/gtest.h>

#include "scan/scan_fixture.h"
#include "support/fixture_tree.h"

namespace velmor::watcher {
namespace {

namespace stdfs = std::filesystem;
using platform::WatchMode;
using testing::make_link;
using testing::TempDir;
using testing::write_file;
using testing::write_skill;

// Builds folder trees in a temporary directory, asks collect_watch_targets for the targets and
// compares them as short text lines. A line carries mode and path, and the comparison is ordered,
// so the tests also fix the sequence: agent folders, then the library, then projects. That
// sequence matters because a folder named twice keeps the mode of its first mention. R covers a
// whole tree and N just the folder itself.
constexpr WatchMode R = WatchMode::Recursive;
constexpr WatchMode N = WatchMode::NonRecursive;

// "R path" or "N path", relative to the base folder where possible.
std::vector<std::string> lines(const std::vector<WatchTarget>& targets, const stdfs::path& base) {
  std::vector<std::string> out;
  for (const WatchTarget& target : targets) {
    std::string path = target.path.string();
    // The trailing slash keeps a sibling whose name merely starts like the base from being
    // shortened; the base folder itself also stays absolute.
    const std::string prefix = base.string() + "/";
    if (path.starts_with(prefix)) path = path.substr(prefix.size());
    out.push_back((target.mode == R ? "R " : "N ") + path);
  }
  return out;
}

class WatchTargetsTest : public ::testing::Test {
 protected:
  // Gathers the inputs in the order sources, instances, library, which differs from the order the
  // function under test takes them in.
  std::vector<std::string> collect(const std::vector<std::string>& sources,
                                   std::vector<records::AgentInstance> instances = {},
                                   std::optional<stdfs::path> library = std::nullopt) {
    return lines(collect_watch_targets(instances, library, sources, std::nullopt), base);
  }
  // An agent with skill folders and everything else at its default.
  static records::AgentInstance instance(std::vector<std::string> skill_dirs) {
    records::AgentInstance made;
    made.skill_dirs = std::move(skill_dirs);
    return made;
  }
  std::string at(std::string_view relative) const { return (base / relative).string(); }

  TempDir dir;
  // Resolved once, so that the prefix matches targets whose links have been resolved.
  stdfs::path base = stdfs::canonical(dir.path());
};

// A missing folder and a plain file among the agents' folders are left out without disturbing the
// rest, and a missing library adds nothing.
TEST_F(WatchTargetsTest, AgentFoldersAndTheLibraryRootAreObservedWhole) {
  stdfs::create_directories(base / "home" / ".claude" / "skills");
  stdfs::create_directories(base / "home" / ".codex" / "skills");
  stdfs::create_directories(base / "library");
  write_file(base / "home" / "not-a-folder", "");
  const auto got = collect({},
                           {instance({at("home/.claude/skills"), at("home/missing")}),
                            instance({at("home/not-a-folder"), at("home/.codex/skills")})},
                           base / "library");
  EXPECT_EQ(got, (std::vector<std::string>{"R home/.claude/skills", "R home/.codex/skills",
                                           "R library"}));
  EXPECT_EQ(collect({}, {}, base / "no-library"), std::vector<std::string>{});
}

// The project folder comes first and non-recursively, then its dot folders recursively, then the
// skills. Left out are .git, .pnpm-store, node_modules, the plain file .env, and docs, which holds
// no skill.
TEST_F(WatchTargetsTest, AProjectFolderItsDotFoldersItsSkillsAndTheFoldersBetween) {
  const stdfs::path project = base / "project";
  stdfs::create_directories(project / ".claude" / "commands");
  stdfs::create_directories(project / ".git" / "objects");
  stdfs::create_directories(project / ".pnpm-store");
  stdfs::create_directories(project / ".Git");  // only the exact name is skipped
  stdfs::create_directories(project / "node_modules" / "dep");
  stdfs::create_directories(project / "docs");
  write_file(project / ".env", "");
  write_skill(project / "src" / "tools" / "pdf");
  write_skill(project / ".claude" / "skills" / "review");
  const auto got = collect({project.string()});
  // Listing order of the dot folders is the system's; compare them as a set.
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0], "N project");
  std::vector<std::string> dot(got.begin() + 1, got.begin() + 3);
  // Sorted because directory listing order is unspecified; in byte order ".Git" comes before
  // ".claude".
  std::sort(dot.begin(), dot.end());
  EXPECT_EQ(dot, (std::vector<std::string>{"R project/.Git", "R project/.claude"}));
  // Skills by name: "pdf" then "review"; each with the folders up to the project folder.
  // project/.claude was observed whole already and is not repeated.
  EXPECT_EQ(
      std::vector<std::string>(got.begin() + 3, got.end()),
      (std::vector<std::string>{"R project/src/tools/pdf", "N project/src/tools", "N project/src",
                                "R project/.claude/skills/review", "N project/.claude/skills"}));
}

// One folder is named three times: as an agent folder, as a project, and through a link with a
// trailing slash. The agent's mention is handled first, so one recursive line remains where the
// project alone would have given a non-recursive one.
TEST_F(WatchTargetsTest, EachFolderOnceAndTheFirstMentionDecidesItsMode) {
  const stdfs::path project = base / "home" / ".claude" / "skills";
  stdfs::create_directories(project / "plain");
  make_link(project, base / "project-link");
  const auto got = collect({project.string(), (base / "project-link").string() + "/"},
                           {instance({project.string()})});
  EXPECT_EQ(got, std::vector<std::string>{"R home/.claude/skills"});
}

// A dangling link, a relative path and an empty string are skipped in the same way as a missing
// folder or a file, without an error.
TEST_F(WatchTargetsTest, SourcesThatAreNoFolderAreSkipped) {
  write_file(base / "a-file", "");
  make_link(base / "nowhere", base / "dangling");
  EXPECT_EQ(collect({at("missing"), at("a-file"), at("dangling"), "relative", ""}),
            std::vector<std::string>{});
}

// The link .claude resolves to config/claude inside the project and is listed under the link's own
// path. The targets of .cursor and .root lie outside; following .root would mean observing the
// whole file system.
TEST_F(WatchTargetsTest, ADotFolderLinkIsObservedOnlyWhenItStaysInsideTheProject) {
  const stdfs::path project = base / "project";
  stdfs::create_directories(project / "config" / "claude");
  stdfs::create_directories(base / "shared" / "cursor");
  make_link(project / "config" / "claude", project / ".claude");
  make_link(base / "shared" / "cursor", project / ".cursor");
  make_link(stdfs::path("/"), project / ".root");
  EXPECT_EQ(collect({project.string()}),
            (std::vector<std::string>{"N project", "R project/.claude"}));
}

// The walk from a skill up to its project ends at once here, because both are the same folder.
// Without that stop it would go on to "outer". The skill also does not turn the project's earlier
// non-recursive entry into a recursive one.
TEST_F(WatchTargetsTest, AProjectThatIsItselfASkillAddsNoFolderAboveIt) {
  const stdfs::path project = base / "outer" / "project";
  write_skill(project);
  stdfs::create_directories(project / ".agents");
  // The skill is the project folder itself, observed already (non-recursively, first mention).
  EXPECT_EQ(collect({project.string()}),
            (std::vector<std::string>{"N outer/project", "R outer/project/.agents"}));
}

}  // namespace
}  // namespace velmor::watcher
