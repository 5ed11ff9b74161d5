// scan_agents through the headless host, as the page calls it: the scan of agent folders and
// project sources, then adoption of linked skills, registration of root skills and the removal of
// what the library deployed, with the rows and audit events they leave in velmor.db.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "agents/fake_programs.h"
#include "db/db.h"
#include "db/db_test_support.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::make_link;
using testing::TempHome;
using testing::write_file;
using Texts = std::vector<std::string>;

// The slug differs from the folder name ext used in the tests, so a library folder called my-ext
// shows that adoption takes its name from the slug. One test also writes this text into two
// folders to get equal content.
constexpr const char* kExtSkill = "---\nname: Ext\nslug: my-ext\n---\nbody\n";

// A home with claude's and codex's configuration folders, no agent program on PATH, and a host.
struct ScanWorld {
  // Only the agent folders and the program folder are made here. The foreign store and the library
  // root appear when a test writes into them.
  ScanWorld() {
    stdfs::create_directories(claude());
    stdfs::create_directories(codex());
    stdfs::create_directories(bin());
  }
  stdfs::path home() const { return temp.home(); }
  stdfs::path claude() const { return home() / ".claude" / "skills"; }
  stdfs::path codex() const { return home() / ".codex" / "skills"; }
  // The foreign store: adopting a link that leads here gives the skill a library folder and points
  // the link at that folder.
  stdfs::path store() const { return home() / ".skills-manager" / "skills"; }
  // The library root. The rel_path of a library record is relative to this folder.
  stdfs::path root() const { return home() / ".agents" / "skills"; }
  stdfs::path bin() const { return temp.root() / "bin"; }
  // Gives the form in which results name existing folders. It throws when the path does not exist,
  // and it also follows a link in the last part, so the path of a link itself has to be built from
  // its real parent.
  std::string real(const stdfs::path& path) const { return stdfs::canonical(path).string(); }

  // The host starts on first use, so a test can lay out folders and programs before start-up.
  // After rows() has ended it, the next call starts a new process on the same home.
  HeadlessProcess& host() {
    if (!process) {
      auto env = temp.environment();
      // PATH holds only the test's own folder, so agent programs installed on the machine cannot
      // change the result.
      env["PATH"] = bin().string();
      process.emplace(env);
    }
    return *process;
  }
  // ASSERT macros need a void function, so a failed scan is recorded with EXPECT and null JSON
  // goes back to the caller, which carries on.
  json scan(const json& args = json::object()) {
    json answer = host().call("scan_agents", args);
    EXPECT_TRUE(answer.contains("ok")) << answer.dump();
    return answer.contains("ok") ? answer["ok"] : json();
  }
  // Ends the host and reads the database it left.
  Texts rows(std::string_view sql) {
    if (process) {
      // The host is ended before the database is opened, so its writes are finished and the two do
      // not use the file at once. Scans that belong to one run must come before the first read.
      EXPECT_EQ(process->finish(), 0);
      process.reset();
    }
    auto connection = db::open_database(temp.app_data());
    // The text after << is evaluated only when the check fails, so error() is not called on an
    // open connection.
    EXPECT_TRUE(connection) << connection.error().text;
    return connection ? db::testing::rows(*connection, sql) : Texts{};
  }
  Texts records() {
    return rows("SELECT rel_path || ' ' || slug FROM library_skills ORDER BY rel_path");
  }
  // Each row is joined into one text, and a NULL in a column would make the whole text NULL. The
  // inner JOIN leaves out a deployment whose library record does not exist, so such a row shows up
  // as a missing line.
  Texts deployments() {
    return rows(
        "SELECT d.target_path || ' ' || l.rel_path || ' ' || d.mode || ' ' || d.tool_type "
        "FROM skill_deployments d JOIN library_skills l ON l.id = d.library_skill_id "
        "ORDER BY d.target_path");
  }
  // Sorting by rowid gives the order in which the events were written, which lets a test pin the
  // order of the scan's steps.
  Texts audits() { return rows("SELECT operation FROM local_audit_events ORDER BY rowid"); }

  TempHome temp;
  std::optional<HeadlessProcess> process;
};

Texts skill_paths(const json& result) {
  Texts out;
  for (const json& skill : result["skills"]) out.push_back(skill["path"]);
  return out;
}

// Code, path and message become one line, so a case can pin the start of the line and leave the
// operating system's wording open.
Texts issue_lines(const json& result) {
  Texts out;
  for (const json& issue : result["issues"]) {
    out.push_back(issue["code"].get<std::string>() + " " + issue["path"].get<std::string>() + " " +
                  issue["message"].get<std::string>());
  }
  return out;
}

// Each case builds its own home, scans it and compares the answer and the database with the lists
// in the table. The real paths are not known when the table is written, so {H}, {P} and {T} stand
// for the home, the project folder and the temporary root until fill() puts them in.
TEST(ScanAgentsCommandTest, FolderShapes) {
  struct Case {
    const char* name;
    // Runs before the host is started, so the process finds the finished folders.
    std::function<void(ScanWorld&)> make;
    json args;
    Texts skills;       // paths in result order
    Texts issues;       // "code path message"; a message may end early where the OS text follows
    Texts records;      // "rel_path slug"
    Texts deployments;  // "target rel_path mode tool_type"
    Texts audits;       // operations in order
    // The last case but one needs two scans: the first adopts ext and creates my-ext, and the
    // second can then find my-ext as a project source.
    int scans = 1;      // the result checked is the last one's
  } const cases[] = {
      {"agent skills and a project's, nothing for the library to do",
       [](ScanWorld& w) {
         // The project's skill lies inside a dotted folder and is still found. Agent skills come
         // before project skills in the result.
         write_file(w.claude() / "a" / "SKILL.md", "---\nname: a\n---\n");
         write_file(w.temp.root() / "proj" / ".cursor" / "p" / "SKILL.md", "---\nname: p\n---\n");
       },
       {{"sources", {{{"path", "{P}"}, {"kind", "project"}}}}},
       {"{H}/.claude/skills/a", "{P}/.cursor/p"},
       {},
       {},
       {},
       {}},
      {"a link into the foreign store is adopted and leaves the skills",
       [](ScanWorld& w) {
         // The library folder is named my-ext after the slug, while the link keeps its place and
         // name. As a deployment of the library, it is no longer listed among the skills.
         write_file(w.store() / "ext" / "SKILL.md", kExtSkill);
         make_link(w.store() / "ext", w.claude() / "ext");
       },
       json::object(),
       {},
       {},
       {"my-ext my-ext"},
       {"{H}/.claude/skills/ext my-ext symlink claude-code"},
       {"library_adopt_foreign_link"}},
      {"a link to a library folder without record is recorded as it is",
       [](ScanWorld& w) {
         // The folder is already in the library root and only its row is missing, so the link
         // needs no new folder. This case also shows that null sources are accepted.
         write_file(w.root() / "lib" / "SKILL.md", "x");
         make_link(w.root() / "lib", w.codex() / "lib");
       },
       {{"sources", nullptr}},
       {},
       {},
       {"lib lib"},
       {"{H}/.codex/skills/lib lib symlink codex"},
       {"library_adopt_library_link"}},
      {"a link to a space folder registers it with its space rel path",
       [](ScanWorld& w) {
         // Two folders end in x, but slugs have to differ: the space folder gets x-2 and the root
         // folder keeps x, although the audit names the linked one first.
         write_file(w.root() / ".spaces" / "ws1" / "x" / "SKILL.md", "x");
         write_file(w.root() / "x" / "SKILL.md", "other");
         make_link(w.root() / ".spaces" / "ws1" / "x", w.claude() / "x");
       },
       json::object(),
       {},
       {},
       {".spaces/ws1/x x-2", "x x"},
       {"{H}/.claude/skills/x .spaces/ws1/x symlink claude-code"},
       {"library_adopt_library_link", "library_register_shared"}},
      {"root skills are registered; a link and a bad name are issues",
       [](ScanWorld& w) {
         // The nested folder tools/x keeps its full relative path, and its slug is the last part.
         // The name a:b is refused because of the colon, and out is skipped as a link inside the
         // library root.
         write_file(w.root() / "tools" / "x" / "SKILL.md", "x");
         write_file(w.root() / "a:b" / "SKILL.md", "x");
         make_link(w.store(), w.root() / "out");
       },
       json::object(),
       {},
       {"unreadable_skill {H}/.agents/skills/a:b 非法 rel_path: a:b",
        "shared_root_link_skipped {H}/.agents/skills/out 共享库根内的链接不登记为库技能"},
       {"tools/x x"},
       {},
       {"library_register_shared"}},
      {"a link to the library root itself cannot be adopted",
       [](ScanWorld& w) {
         // The link leads to the root itself, which has no path below the root to record. It
         // therefore stays among the skills with an issue, and the root's own SKILL.md adds no
         // record.
         write_file(w.root() / "SKILL.md", "---\nname: whole\n---\n");
         make_link(w.root(), w.claude() / "whole");
       },
       json::object(),
       {"{H}/.claude/skills/whole"},
       {"library_link_adopt_failed {H}/.claude/skills/whole 链接目标不能是库根目录"},
       {},
       {},
       {}},
      {"a project folder that resolves to a deployed folder is left out",
       [](ScanWorld& w) {
         // The first source names the folder that the adopted link leads to. Listing it would show
         // a deployed skill a second time as a project skill, so only own is left.
         write_file(w.store() / "ext" / "SKILL.md", kExtSkill);
         make_link(w.store() / "ext", w.claude() / "ext");
         write_file(w.temp.root() / "proj" / "own" / "SKILL.md", "---\nname: own\n---\n");
       },
       {{"sources",
         {{{"path", "{H}/.agents/skills/my-ext"}, {"kind", "project"}},
          {{"path", "{P}"}, {"kind", "project"}}}}},
       {"{P}/own"},
       {},
       {"my-ext my-ext"},
       {"{H}/.claude/skills/ext my-ext symlink claude-code"},
       {"library_adopt_foreign_link"},
       2},
      {"sources that are missing, a file or a link loop are issues",
       [](ScanWorld& w) {
         // The two links point at each other, so the path cannot be resolved. All three sources
         // become issues, and the scan itself still answers ok.
         write_file(w.temp.root() / "a-file", "x");
         make_link(w.temp.root() / "loop-b", w.temp.root() / "loop-a");
         make_link(w.temp.root() / "loop-a", w.temp.root() / "loop-b");
       },
       {{"sources",
         {{{"path", "{P}-missing"}, {"kind", "project"}},
          {{"path", "{T}/a-file"}, {"kind", "project"}},
          {{"path", "{T}/loop-a"}, {"kind", "project"}}}}},
       {},
       {"unreadable_directory {P}-missing ", "unreadable_directory {T}/a-file ",
        "unreadable_directory {T}/loop-a "},
       {},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanWorld w;
    c.make(w);
    const std::string home = w.real(w.home());
    const std::string temp = w.real(w.temp.root());
    // Every key must be three characters long, because replace() cuts exactly three. The search
    // starts again after each replacement, so a value must not contain its own key or the loop
    // would not end. For example, "{P}-missing" becomes the temporary root followed by
    // "/proj-missing".
    auto fill = [&](std::string text) {
      for (auto [key, value] : {std::pair{"{H}", home}, {"{P}", temp + "/proj"}, {"{T}", temp}}) {
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, 3, value);
      }
      return text;
    };
    auto fill_all = [&](Texts lines) {
      for (std::string& line : lines) line = fill(line);
      return lines;
    };
    json result;
    // The arguments are filled in as JSON text and parsed again, so paths go in unescaped and must
    // not hold quotes or backslashes. Only the last result is kept.
    for (int i = 0; i < c.scans; ++i) result = w.scan(json::parse(fill(c.args.dump())));
    EXPECT_EQ(skill_paths(result), fill_all(c.skills));
    const Texts issues = issue_lines(result);
    const Texts want = fill_all(c.issues);
    // A wrong count ends the test here, before the loop below would index past the shorter list.
    ASSERT_EQ(issues.size(), want.size()) << ::testing::PrintToString(issues);
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_TRUE(issues[i].starts_with(want[i])) << issues[i];
    // records() ends the host, so all scans of the case are done by now.
    EXPECT_EQ(w.records(), fill_all(c.records));
    EXPECT_EQ(w.deployments(), fill_all(c.deployments));
    EXPECT_EQ(w.audits(), c.audits);
  }
}

TEST(ScanAgentsCommandTest, BadSourcesAreRefusedBeforeAnyWork) {
  ScanWorld w;
  // A scan that got as far as the library root would register this folder, so the empty record
  // list at the end shows that none did.
  write_file(w.root() / "x" / "SKILL.md", "x");
  struct Case {
    json sources;
    std::string want;
  } const cases[] = {
      {json::array({{{"path", "/p"}, {"kind", "other"}}}),
       "invalid args `sources` for command `scan_agents`: unknown variant `other`, expected "
       "`project`"},
      {json::array({{{"kind", "project"}}}),
       "invalid args `sources` for command `scan_agents`: missing field `path`"},
      {"a text",
       "invalid args `sources` for command `scan_agents`: invalid type: string \"a "
       "text\", expected a sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sources.dump());
    // The refused calls share one host, which goes on answering after each of them.
    EXPECT_EQ(w.host().call("scan_agents", {{"sources", c.sources}})["err"], c.want);
  }
  EXPECT_TRUE(w.records().empty());  // nothing was registered
}

TEST(ScanAgentsCommandTest, ASecondScanWritesNothingAndFindsTheSameSkills) {
  ScanWorld w;
  // The folders cover four situations: a foreign link, a link into the library, a library folder
  // without a link, and a skill that belongs to claude's folder alone.
  write_file(w.store() / "ext" / "SKILL.md", kExtSkill);
  make_link(w.store() / "ext", w.claude() / "ext");
  write_file(w.root() / "lib" / "SKILL.md", "x");
  make_link(w.root() / "lib", w.codex() / "lib");
  write_file(w.root() / "plain" / "SKILL.md", "x");
  write_file(w.claude() / "own" / "SKILL.md", "x");
  const json first = w.scan();
  const json second = w.scan();
  // The whole answers are compared, issues and agents included, not just the skills.
  EXPECT_EQ(second, first);
  EXPECT_EQ(skill_paths(second), Texts{w.real(w.claude() / "own")});
  // Each operation appears once although two scans ran, so the second found nothing left to
  // record.
  EXPECT_EQ(w.audits(), (Texts{"library_adopt_foreign_link", "library_adopt_library_link",
                               "library_register_shared"}));
  EXPECT_EQ(w.records(), (Texts{"lib lib", "my-ext my-ext", "plain plain"}));
}

TEST(ScanAgentsCommandTest, AFailedForeignAdoptionIsAnIssueAndTheSkillStays) {
  ScanWorld w;
  // The library already holds the same content, deployed into claude's folder by another link.
  write_file(w.root() / "kept" / "SKILL.md", kExtSkill);
  make_link(w.root() / "kept", w.claude() / "kept-link");
  // This first scan records kept and its deployment through kept-link. Its result is not needed.
  w.scan();
  write_file(w.store() / "ext" / "SKILL.md", kExtSkill);
  // The new link leads to the same content as the recorded folder, and both links lie in claude's
  // folder. That is the clash the second scan meets.
  make_link(w.store() / "ext", w.claude() / "ext");
  const json result = w.scan();
  // Only the parent is resolved. Calling real() on the whole path would follow ext into the store
  // and give the wrong text.
  const std::string link = w.real(w.claude()) + "/ext";
  EXPECT_EQ(skill_paths(result), Texts{link});
  ASSERT_EQ(result["issues"].size(), 1u);
  EXPECT_EQ(result["issues"][0]["code"], "foreign_link_adopt_failed");
  EXPECT_EQ(result["issues"][0]["path"], link);
  EXPECT_TRUE(result["issues"][0]["message"].get<std::string>().starts_with(
      "入库登记失败，已恢复原链接: "));
  // The issue says that the original link was restored, and this checks it on disk: the link leads
  // to the store, not to a library folder.
  EXPECT_EQ(stdfs::read_symlink(w.claude() / "ext"), w.store() / "ext");
  // The slug is the folder name kept, although the frontmatter says my-ext. A library folder
  // recorded where it stands takes its slug from its path.
  EXPECT_EQ(w.records(), Texts{"kept kept"});
}

TEST(ScanAgentsCommandTest, TenConcurrentScansLeaveOneRowPerDeployment) {
  ScanWorld w;
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    // The number is part of the name and the body, so the four store folders differ in content and
    // none can be taken for another.
    write_file(w.store() / ("ext" + n) / "SKILL.md", "---\nname: e" + n + "\n---\n" + n);
    make_link(w.store() / ("ext" + n), w.claude() / ("ext" + n));
    // The same store folder is linked from both agents, which makes 4 x 2 = 8 foreign links but
    // only 4 library folders.
    make_link(w.store() / ("ext" + n), w.codex() / ("ext" + n));
    write_file(w.root() / ("lib" + n) / "SKILL.md", "lib " + n);
    make_link(w.root() / ("lib" + n), w.codex() / ("lib" + n));
    write_file(w.root() / "deep" / ("r" + n) / "SKILL.md", "root " + n);
  }
  std::vector<int> ids;
  // send() does not wait, so all ten requests are under way before the first answer is read.
  for (int i = 0; i < 10; ++i) ids.push_back(w.host().send("scan_agents", json::object()));
  for (int id : ids) {
    const json answer = w.host().wait_answer(id);
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    // Every answer has to be empty, also that of a scan which found a link another scan was just
    // adopting.
    EXPECT_TRUE(answer["ok"]["skills"].empty()) << answer.dump();
  }
  // 8 foreign links sharing 4 library folders, 4 library links, 4 root skills.
  EXPECT_EQ(w.rows("SELECT count(*), count(DISTINCT target_path) FROM skill_deployments"),
            Texts{"12|12"});
  // Four folders from the store, four linked ones and four below deep make 12 records.
  EXPECT_EQ(w.rows("SELECT count(*) FROM library_skills"), Texts{"12"});
  // The counts add up to 8 + 4 + 4 = 16 events, so ten scans did each piece of work once.
  EXPECT_EQ(w.rows("SELECT operation, count(*) FROM local_audit_events GROUP BY operation "
                   "ORDER BY operation"),
            (Texts{"library_adopt_foreign_link|8", "library_adopt_library_link|4",
                   "library_register_shared|4"}));
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    // Both agents' links have the same target, so the second adoption reused the first one's
    // library folder.
    EXPECT_EQ(stdfs::read_symlink(w.claude() / ("ext" + n)),
              stdfs::read_symlink(w.codex() / ("ext" + n)));
  }
}

// While the scan runs (here: an agent program slow to answer "--version"), the database is free
// for other commands.
TEST(ScanAgentsCommandTest, TheScanRunsWithoutTheDatabaseLock) {
  // The test and the fake program talk through four marker files. armed switches the waiting on,
  // started tells that the scan has reached the program, release lets it go on, and gave-up is
  // left only when the wait runs out.
  ScanWorld w;
  const stdfs::path armed = w.temp.root() / "armed";
  const stdfs::path started = w.temp.root() / "started";
  const stdfs::path release = w.temp.root() / "release";
  const stdfs::path gave_up = w.temp.root() / "gave-up";
  // Start-up asks the program too; only once armed does it signal and wait (4 s at most).
  const std::string script = "if [ -e '" + armed.string() +
                             "' ]; then\n"
                             "  /usr/bin/touch '" +
                             started.string() +
                             "'\n"
                             "  i=0\n"
                             "  while [ ! -e '" +
                             release.string() +
                             "' ] && [ $i -lt 80 ]; do\n"
                             "    /bin/sleep 0.05; i=$((i+1))\n"
                             "  done\n"
                             "  [ -e '" +
                             release.string() + "' ] || /usr/bin/touch '" + gave_up.string() +
                             "'\n"
                             "fi\n"
                             "echo '9.9.9'\n";
  testing::write_program(w.bin() / "claude", script);
  // call() waits for the answer, so the program's start-up run is over before the armed file
  // exists and cannot be the one that waits.
  ASSERT_TRUE(w.host().call("get_skill_scan_state").contains("ok"));  // start-up is over
  write_file(armed, "");
  // A changed program file is asked again rather than answered from the version cache.
  testing::write_program(w.bin() / "claude", script + "# armed\n");
  // Sent without waiting, because the scan cannot answer before this test writes release.
  const int scan_id = w.host().send("scan_agents", json::object());
  // Polls 400 times at 10 ms, about 4 s, and the ASSERT below then tells a signal from a timeout.
  for (int i = 0; i < 400 && !stdfs::exists(started); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(stdfs::exists(started));
  // This command reads stored state. If the scan held the database, the answer could come only
  // after the program had stopped waiting, and gave-up would exist by then.
  const int state_id = w.host().send("get_skill_scan_state", json::object());
  EXPECT_TRUE(w.host().wait_answer(state_id).contains("ok"));
  EXPECT_FALSE(stdfs::exists(gave_up));  // answered while the scan was still waiting
  write_file(release, "");
  const json scanned = w.host().wait_answer(scan_id);
  ASSERT_TRUE(scanned.contains("ok")) << scanned.dump();
  // The program prints this after its wait, so the scan did use the answer of the delayed run.
  EXPECT_EQ(scanned["ok"]["agents"][0]["version"], "9.9.9");
}

}  // namespace
}  // namespace velmor
