// ingest_skill_into_library through the headless host: an agent place and a project place taken
// in with overrides, the answer's form, the journal and audit rows, the refusals (journalled
// when they come from the ingest, not when the arguments cannot be read), and a failed row
// write that puts every place back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/db_test_support.h"
#include "db/scan_state_rows.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"
#include "support/tree_snapshot.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::snapshot_tree;
using testing::TreeSnapshot;
using testing::write_file;
using Texts = std::vector<std::string>;

// Drives the ingest command through a headless host process and checks what it leaves in three
// places: the answer, the folders on disk and the database rows. The fixture builds one skill in
// an agent folder and in a project folder and records the project folder as scanned. Each test
// then calls start(), sends arguments with ingest() and reads the results through its own database
// connection. Refusal tests snapshot the tree first and expect the same tree afterwards. Database
// preparation and the twin folders come before start(), while most folder changes are made with
// the host already running.
constexpr const char* kCommand = "ingest_skill_into_library";

class IngestCommandTest : public ::testing::Test {
 protected:
  // Opens the database before any host exists, so tests can add rows or triggers first. The scan
  // row names only the project place: a path is accepted when it lies in a detected agent's skill
  // folder or in the last scan, and the agent place qualifies by the first rule.
  void SetUp() override {
    write_skill(agent_place);
    write_skill(project_place);
    stdfs::create_directories(home.app_data());
    auto opened = db::open_database(home.app_data());
    ASSERT_TRUE(opened) << opened.error().text;
    connection.emplace(std::move(*opened));
    ASSERT_TRUE(db::write_skill_scan_state(*connection, {}, {project_place.string()}));
  }
  void start() {
    auto env = home.environment();
    env["PATH"] = (home.root() / "no-programs").string();  // no agent program is started
    host.emplace(env);
    // Answered once start-up has finished creating its folders.
    ASSERT_TRUE(host->call("get_skill_scan_state").contains("ok"));
  }
  // Writes the same bytes wherever it is called, so the ingest sees the places as copies of one
  // skill. The front matter has no slug, and the library folder then takes the name report.
  static void write_skill(const stdfs::path& folder) {
    write_file(folder / "SKILL.md", "---\nname: Report\nicon: 📄\n---\nbody\n");
    write_file(folder / "run.sh", "#!/bin/sh\n", 0755);
  }
  json ingest(json args) { return host->call(kCommand, args); }
  // Gives one text per row with the columns joined by a bar and SQL nulls shown as NULL. Row order
  // is insertion order, so back() is the newest operation.
  Texts journal() {
    return db::testing::rows(*connection,
                             "SELECT operation_type, phase, status, library_skill_id, source_path, "
                             "last_error FROM library_operations ORDER BY rowid");
  }
  std::string sql(const std::string& query) { return db::testing::scalar(*connection, query); }
  // Leaves out entries whose path below the root starts with data, so a comparison covers the
  // skill folders, the library and the project but not what is kept under that prefix.
  TreeSnapshot everything() {
    TreeSnapshot all = snapshot_tree(home.root());
    std::erase_if(all, [](const auto& e) { return e.first.starts_with("data"); });
    return all;
  }

  testing::TempHome home;
  stdfs::path library = home.home() / ".agents" / "skills";
  stdfs::path agent_place = home.home() / ".claude" / "skills" / "report";
  stdfs::path project = home.root() / "work" / "app";
  stdfs::path project_place = project / ".agents" / "skills" / "report";
  std::optional<db::Connection> connection;
  std::optional<testing::HeadlessProcess> host;
};

// The project path is sent first but the agent path is answered first, so ingestedPaths does not
// follow the request. The journal's source path does follow it and holds the first path sent.
TEST_F(IngestCommandTest, TakesPlacesInAndAnswersTheResultRecord) {
  start();
  const TreeSnapshot project_before = snapshot_tree(project);
  const json answer =
      ingest({{"workspaceId", "ws-1"},
              {"overrides", {{"displayName", " Reports "}, {"tags", {"development"}}}},
              {"projectRoots", {{project_place.string(), project.string()}}},
              {"paths", {project_place.string(), agent_place.string()}}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const json& ok = answer["ok"];
  const std::string id = ok["librarySkillId"];
  const std::string folder = (library / ".spaces/ws-1/report").string();
  // The expected text is parsed and dumped again to give both sides the same key order and
  // spacing. Comparing whole dumps also fails on an extra or missing key, so a new answer field
  // has to be added here.
  EXPECT_EQ(ok.dump(), json::parse(R"({"librarySkillId":")" + id + R"(","slug":"report",)" +
                                   R"("libraryPath":")" + folder + R"(","ingestedPaths":[")" +
                                   agent_place.string() + R"(",")" + project_place.string() +
                                   R"("],"frozenPaths":[],"icon":"📄","iconBlobRef":null,)" +
                                   R"("iconSource":"author","tags":["development"]})")
                           .dump());
  // The two places end differently: the agent folder becomes a link to the library folder, while
  // the project keeps its real files unchanged.
  EXPECT_EQ(stdfs::read_symlink(agent_place), folder);
  EXPECT_EQ(snapshot_tree(project), project_before);
  // The override loses its outer spaces and is stored as the display name. The title still comes
  // from the front matter.
  EXPECT_EQ(sql("SELECT display_name || '|' || title FROM library_skills"), "Reports|Report");
  EXPECT_EQ(journal(), Texts{"library_ingest|completed|completed|" + id + "|" +
                             project_place.string() + "|NULL"});
  EXPECT_EQ(sql("SELECT COUNT(*) FROM local_audit_events WHERE operation = 'library_ingest'"), "1");
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(IngestCommandTest, RefusalsAreJournalledButUnreadableArgumentsAreNot) {
  start();
  const std::string p = agent_place.string();
  const auto invalid = [](const std::string& key, const std::string& cause) {
    return "invalid args `" + key + "` for command `" + kCommand + "`: " + cause;
  };
  // The first five cases are refused by the ingest and leave a row; the last four fail while
  // arguments are read and leave none. The limit of 32 counts entries as sent, since 33 repeats of
  // one path are refused. Cases with two bad arguments fix the reading order: an empty object is
  // answered for paths, and bad projectRoots are reported although overrides is wrong as well.
  struct Case {
    const char* name;
    json args;
    std::string want;
    std::optional<std::string> journalled;  // the row's source path column, when journalled
  } cases[] = {
      {"no paths",
       {{"paths", json::array()}, {"workspaceId", "ws"}},
       "请选择至少一个要入库的技能目录",
       "NULL"},
      {"33 paths", {{"paths", Texts(33, p)}, {"workspaceId", "ws"}}, "单次最多入库 32 个路径", p},
      {"workspace id as a path",
       {{"paths", {p}}, {"workspaceId", "../ws"}},
       "非法 workspace_id: ../ws",
       p},
      {"not a scanned place",
       {{"paths", {home.root().string()}}, {"workspaceId", "ws"}},
       "路径不在已检测 Agent 的技能目录或最近扫描结果内: " + home.root().string(),
       home.root().string()},
      {"bad tags",
       {{"paths", {p}}, {"workspaceId", "ws"}, {"overrides", {{"tags", {"x"}}}}},
       "未知标签: x",
       p},
      {"paths read first", json::object(),
       invalid("paths", std::string("command ") + kCommand + " missing required key paths"),
       std::nullopt},
      {"missing workspace id",
       {{"paths", {p}}},
       invalid("workspaceId",
               std::string("command ") + kCommand + " missing required key workspaceId"),
       std::nullopt},
      {"project roots before overrides",
       {{"paths", {p}}, {"projectRoots", {{"a", 1}}}, {"overrides", 5}, {"workspaceId", "ws"}},
       invalid("projectRoots", "invalid type: integer `1`, expected a string"),
       std::nullopt},
      {"overrides of the wrong type",
       {{"paths", {p}}, {"overrides", 5}, {"workspaceId", "ws"}},
       invalid("overrides", "invalid type: integer `5`, expected struct IngestOverrides"),
       std::nullopt},
  };
  // Taken once for all cases, so a folder left by one refusal also fails the cases after it.
  const TreeSnapshot before = everything();
  // Number of journal rows expected so far. It rises to 5 over the journalled cases and must stay
  // at 5 for the rest.
  size_t rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json answer = ingest(c.args);
    EXPECT_EQ(answer["err"], c.want) << answer.dump();
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills"), "0");
    const Texts rows_now = journal();
    if (c.journalled) {
      // Stops the test on a wrong count, because back() below needs a row to exist.
      ASSERT_EQ(rows_now.size(), ++rows);
      EXPECT_EQ(rows_now.back(),
                "library_ingest|failed|failed|NULL|" + *c.journalled + "|" + c.want);
    } else {
      EXPECT_EQ(rows_now.size(), rows);
    }
  }
  EXPECT_EQ(host->finish(), 0);
}

// Copies write files by their names as texts, so a name that is no valid UTF-8 or holds a line
// break would be moved in and never copied out again.
TEST_F(IngestCommandTest, NamesThatCannotBeCopiedAreRefusedBeforeAnythingMoves) {
  start();
  // The refusal names the resolved path even though the request sends the plain one, so the
  // expected text is built from the canonical form.
  const stdfs::path place = stdfs::canonical(agent_place);
  // A bad byte is shown as U+FFFD. In the folder case 0xC3 opens a two-byte sequence but the
  // bracket cannot continue it, so only that byte is replaced and the bracket stays. That case
  // names the folder itself, not the file inside it.
  struct Case {
    const char* name;
    std::string relative;  // as written on disk
    std::string shown;     // as the text names it
  } const cases[] = {
      {"file name not UTF-8", "docs/bad\xFFname.txt", "docs/bad\uFFFDname.txt"},
      {"folder name not UTF-8", "d\xC3(ir/x.txt", "d\uFFFD(ir"},
      {"line break in a file name", "two\nlines.txt", "two\nlines.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(place / c.relative, "x");
    const TreeSnapshot before = everything();
    const json answer = ingest({{"paths", {agent_place.string()}}, {"workspaceId", "ws"}});
    // Reads a missing err as empty text, so an unexpected success fails the comparison and prints
    // the answer.
    EXPECT_EQ(answer.value("err", ""),
              "文件名不是有效的 UTF-8 或含换行，入库后将无法复制，请先重命名: " +
                  (place / c.shown).string())
        << answer.dump();
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills"), "0");
    // Removes the first component of the relative path, docs for the first case, so that the next
    // case meets only its own bad name.
    stdfs::remove_all(place / stdfs::path(c.relative).begin()->string());
  }
  // With the bad names gone the same request succeeds, which shows that the names alone caused the
  // refusals.
  const json taken = ingest({{"paths", {agent_place.string()}}, {"workspaceId", "ws"}});
  EXPECT_TRUE(taken.contains("ok")) << taken.dump();
}

// Two same-content folders of one tool cannot both become the skill's deployment there: the
// ingest is refused with both paths named before anything moves, and each can be taken alone.
TEST_F(IngestCommandTest, TwoSameContentFoldersOfOneToolAreRefusedBeforeAnythingMoves) {
  // A sibling in the same agent's skill folder; the agent and project places of the other tests
  // have equal content too but belong to different tools.
  const stdfs::path twin = agent_place.parent_path() / "report-copy";
  write_skill(twin);
  start();
  const TreeSnapshot before = everything();
  const json answer =
      ingest({{"paths", {agent_place.string(), twin.string()}}, {"workspaceId", "ws"}});
  EXPECT_EQ(answer.value("err", ""),
            "同一工具中的两个技能目录内容相同，一次只能入库其中一个: " +
                stdfs::canonical(agent_place).string() + " 与 " + stdfs::canonical(twin).string())
      << answer.dump();
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills"), "0");
  const json taken = ingest({{"paths", {agent_place.string()}}, {"workspaceId", "ws"}});
  EXPECT_TRUE(taken.contains("ok")) << taken.dump();
}

// A place that cannot go into the library is named with its library folder and the cause, and
// the folders made for it in the space go again.
TEST_F(IngestCommandTest, APlaceThatCannotBeMovedInIsNamedAndLeavesNothing) {
  start();
  const stdfs::path space = library / ".spaces" / "ws";
  // Longer than the 255 bytes that common file systems allow for one name.
  const std::string long_slug(300, 'a');
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string slug;
    std::string cause;
  } const cases[] = {
      {"front-matter slug longer than a file name",
       [&] {
         write_file(agent_place / "SKILL.md", "---\nname: Report\nslug: " + long_slug + "\n---\n");
       },
       long_slug, "File name too long"},
      {"a dangling link where the library folder goes",
       [&] {
         // Writes the plain front matter again, because the case before left the long slug in
         // SKILL.md.
         write_skill(agent_place);
         stdfs::create_directories(space);
         // The link's target does not exist, yet the link itself occupies the name the skill
         // folder needs.
         stdfs::create_symlink(home.root() / "gone", space / "report");
       },
       "report", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Taken after arrange(), so the space folder and link made by the second case count as
    // existing and must survive the refusal.
    const TreeSnapshot before = everything();
    const json answer = ingest({{"paths", {agent_place.string()}}, {"workspaceId", "ws"}});
    EXPECT_EQ(answer.value("err", ""), "无法将技能目录 " + agent_place.string() + " 放入本地库 " +
                                           (space / c.slug).string() + ": " + c.cause)
        << answer.dump();
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills"), "0");
  }
  EXPECT_EQ(host->finish(), 0);
}

TEST_F(IngestCommandTest, AFailedRowWritePutsEveryPlaceBackAndJournalsTheFailure) {
  const stdfs::path codex_place = home.home() / ".codex" / "skills" / "report";
  write_skill(codex_place);
  // A trigger is stored in the database, not in this connection, so it also fires for the host's
  // inserts. It lets agent rows through and aborts on a project row.
  ASSERT_TRUE(connection->execute_batch(
      "CREATE TRIGGER refuse_project BEFORE INSERT ON skill_deployments WHEN NEW.scope = "
      "'project' BEGIN SELECT RAISE(ABORT, 'no project rows'); END;"));
  start();
  const TreeSnapshot before = everything();
  const json answer =
      ingest({{"paths", {agent_place.string(), codex_place.string(), project_place.string()}},
              {"projectRoots", {{project_place.string(), project.string()}}},
              {"workspaceId", "ws"}});
  const std::string want = "部署登记失败，已恢复原目录: no project rows";
  EXPECT_EQ(answer["err"], want) << answer.dump();
  // Nothing stays behind, not even the folders made on the way into the space.
  EXPECT_EQ(everything(), before);
  // Joins two counts as text, so 00 means that both tables are empty and no agent row outlived the
  // failed project row.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM library_skills") + sql("SELECT COUNT(*) FROM "
                                                             "skill_deployments"),
            "00");
  EXPECT_EQ(journal(),
            Texts{"library_ingest|failed|failed|NULL|" + agent_place.string() + "|" + want});
  EXPECT_EQ(host->finish(), 0);
}

}  // namespace
}  // namespace velmor
