// Adoption of links that already lead into the library: the target gets a record when it has
// none, the link becomes an agent-global "symlink" deployment, and nothing on disk changes.
#include "library/adopt_library_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "db/db_test_support.h"
#include "library/library_fixture.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::write_skill_folder;
using velmor::testing::make_link;
using velmor::testing::write_file;
using Texts = std::vector<std::string>;

// Runs adoption against a library root and agent skill folders on disk, then reads the outcome
// back as rows joined into text, so one string comparison covers a whole row. A test writes a
// skill folder, links to it from an agent's skills folder and calls adopt; the disk snapshots
// around that call show that only the database changed. The helpers are public because a case
// lambda calls add_skill through an AdoptLibraryLinkTest reference, which protected access from
// the derived test class would not allow.
class AdoptLibraryLinkTest : public testing::LibraryTest {
 public:
  Result<LinkAdoptionOutcome> adopt(const stdfs::path& at) {
    const auto instances = agents();
    return adopt_library_link(db(), root(), at, instances);
  }
  // Adds only a database row, no folder, so a test can have a recorded skill whose directory was
  // never made. The hash is stored as given and need not match any content.
  void add_skill(const std::string& id, const std::string& rel_path, const std::string& slug,
                 const std::string& hash) {
    // The values bind by number as id, slug, rel_path, hash, while this helper takes rel_path
    // before slug. ?2 is used twice, so the title equals the slug.
    auto inserted = db().execute(
        "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?2, ?4, '{}', 't', 't')",
        id, slug, rel_path, hash);
    // A fatal assertion in a helper returns from the helper only; the calling test carries on
    // after a failed insert.
    ASSERT_TRUE(inserted) << inserted.error().text;
  }
  // Relies on agents() listing the Claude instance first.
  std::string claude_instance() { return agents()[0].instance_id; }
};

TEST_F(AdoptLibraryLinkTest, RecordsALinkToARecordedSkillOnce) {
  write_skill_folder(root() / "pdf", "x");
  // "stored-hash" is no digest of the folder, so finding it in the deployment row below shows that
  // the recorded hash is taken over and not computed again.
  add_skill("pdf-id", "pdf", "pdf", "stored-hash");
  const stdfs::path link = claude_skills() / "pdf";
  make_link(root() / "pdf", link);
  // Taken after the link is made, so a later difference could only come from adopt.
  const auto tree = home_snapshot();
  auto adopted = adopt(link);
  ASSERT_TRUE(adopted) << adopted.error().text;
  EXPECT_EQ(adopted->library_skill_id, "pdf-id");
  EXPECT_EQ(adopted->slug, "pdf");
  EXPECT_EQ(adopted->mode, records::DeploymentMode::Symlink);
  EXPECT_FALSE(adopted->already_registered);
  EXPECT_EQ(home_snapshot(), tree);
  // The row's path is the link itself, not the folder it leads to, and the closing NULL is an
  // empty column.
  EXPECT_EQ(deployment_rows(), Texts{link.string() + "|pdf-id|agent_global|" + claude_instance() +
                                     "|claude-code|symlink|stored-hash|ok|NULL"});
  // nlohmann::json keeps object keys sorted, so dump() gives linkPath, newRecord, slug in a fixed
  // order and the audit text can be compared exactly.
  const json metadata = {{"linkPath", link.string()}, {"newRecord", false}, {"slug", "pdf"}};
  EXPECT_EQ(audit_rows(), Texts{"library_adopt_library_link|pdf-id|success|" + metadata.dump()});
  const Texts times = db::testing::rows(
      db(), "SELECT last_checked_at, created_at, updated_at FROM skill_deployments");
  ASSERT_EQ(times.size(), 1u);
  // Cuts the first of three joined columns: from "T|T|T" it keeps "T", and rebuilding the row from
  // it proves that all three times are the same.
  const std::string time = times[0].substr(0, times[0].find('|'));
  EXPECT_EQ(times[0], time + "|" + time + "|" + time);
  EXPECT_TRUE(testing::is_rfc3339_utc(time)) << time;

  // Scanned again: found by its row, nothing written.
  auto again = adopt(link);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_TRUE(again->already_registered);
  EXPECT_EQ(audit_rows().size(), 1u);
  // A second link of the same agent instance to the same skill is not recorded.
  const stdfs::path second = claude_skills() / "sub" / "pdf-again";
  make_link(root() / "pdf", second);
  auto other = adopt(second);
  ASSERT_TRUE(other) << other.error().text;
  // True although no row has this path: the flag also covers an instance that already holds the
  // skill through another link.
  EXPECT_TRUE(other->already_registered);
  EXPECT_EQ(deployment_rows().size(), 1u);
  EXPECT_EQ(audit_rows().size(), 1u);
  // A link of another instance is.
  make_link(root() / "pdf", codex_skills() / "pdf");
  auto codex = adopt(codex_skills() / "pdf");
  ASSERT_TRUE(codex) << codex.error().text;
  EXPECT_FALSE(codex->already_registered);
  EXPECT_EQ(deployment_rows().size(), 2u);
}

// The cases run in one database and one root, so the rows and folders of earlier cases are still
// there in later ones. The names differ from case to case, so that a suffix can only come from the
// clash a case sets up itself.
TEST_F(AdoptLibraryLinkTest, NewRecordsForTargetsWithoutOne) {
  struct Case {
    const char* name;
    std::string target;  // below the root
    // Runs after the target folder is written and before the link is made; it creates the clash
    // the case is about.
    std::function<void(AdoptLibraryLinkTest&)> prepare;
    // The target's folder name, with "-2" added when that name is taken by another folder in the
    // root or by another skill's slug. For ".spaces/ws1/y" the folder root/y forces "y-2"; for "w"
    // the root folder is the target itself, so it does not count as taken.
    std::string want_slug;
  } const cases[] = {
      {"a folder in the root", "fresh", [](auto&) {}, "fresh"},
      {"a space folder", ".spaces/ws1/x", [](auto&) {}, "x"},
      {"a space folder whose name a root folder holds", ".spaces/ws1/y",
       [](auto& t) { stdfs::create_directories(t.root() / "y"); }, "y-2"},
      {"a space folder whose name another skill holds", ".spaces/ws1/z",
       [](auto& t) { t.add_skill("z", ".spaces/ws2/z", "z", "h"); }, "z-2"},
      {"the root folder of that name is the target itself", "w", [](auto&) {}, "w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name in the front matter differs from each folder name, which separates the title
    // ("Named") from the slug (the folder name).
    write_skill_folder(root() / c.target, "---\nname: Named\n---\n");
    c.prepare(*this);
    // The prefix keeps the link's own name apart from the slug: for ".spaces/ws1/z" the link is
    // "to-z-2" and the slug must still be "z-2".
    const stdfs::path link = claude_skills() / ("to-" + c.want_slug);
    make_link(root() / c.target, link);
    const auto tree = home_snapshot();
    auto adopted = adopt(link);
    ASSERT_TRUE(adopted) << adopted.error().text;
    EXPECT_EQ(adopted->slug, c.want_slug);
    // Built from the folder again, to have an independent value for the hash in the new record,
    // unlike a recorded skill, whose stored hash is kept.
    const auto manifest = skill::build_skill_manifest(root() / c.target);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(skill_column(c.target, "slug"), c.want_slug);
    EXPECT_EQ(skill_column(c.target, "title"), "Named");
    EXPECT_EQ(skill_column(c.target, "content_hash"), manifest->content_hash);
    EXPECT_EQ(skill_column(c.target, "id"), adopted->library_skill_id);
    // The metadata is the last column. The search finds the "|{" before it and the +1 skips the
    // bar, so parsing starts at the brace. Taking back() relies on the newest audit row coming
    // last.
    const json metadata = json::parse(audit_rows().back().substr(audit_rows().back().find("|{") + 1));
    EXPECT_EQ(metadata["newRecord"], true);
    EXPECT_EQ(home_snapshot(), tree);  // nothing on disk changes
  }
}

// Calls the commit step alone. No link or folder is made here, so the step has to work from the
// database and its arguments.
TEST_F(AdoptLibraryLinkTest, CommittingReplacesAnotherSkillsRowAtTheLink) {
  add_skill("a-id", "a", "a", "ha");
  add_skill("old-id", "old", "old", "ho");
  const stdfs::path link = claude_skills() / "a";
  // Seeds a row for another skill at the very path being adopted. It must give way: the check at
  // the end expects a single row, "a-id|ha", and not a second one beside "old-id".
  ASSERT_TRUE(db().execute(
      "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, agent_instance_id, "
      "tool_type, mode, deployed_hash, health_status, last_checked_at, created_at, updated_at) "
      "VALUES ('d', 'old-id', ?1, 'agent_global', 'i', 't', 'symlink', 'h', 'ok', 't', 't', 't')",
      link.string()));
  const auto instances = agents();
  auto committed =
      commit_library_link_adoption(db(), link, instances, "a-id", "a", "ha", std::nullopt);
  ASSERT_TRUE(committed) << committed.error().text;
  // A row at this path counts as registered only when it belongs to the same skill.
  EXPECT_FALSE(committed->already_registered);
  EXPECT_EQ(db::testing::rows(db(), "SELECT library_skill_id, deployed_hash FROM skill_deployments"),
            Texts{"a-id|ha"});
}

// Sets up the folders and links first, then tries each one against the same empty database, so the
// three checks at the end cover the whole table of refusals.
TEST_F(AdoptLibraryLinkTest, Refusals) {
  write_skill_folder(root() / "ok", "x");
  // Gives the root a SKILL.md of its own, so the link to the root is refused for being the root
  // and not for lacking that file.
  write_file(root() / "SKILL.md", "x");
  write_skill_folder(store() / "outside", "x");
  write_skill_folder(root() / "bad:name", "x");
  write_skill_folder(root() / "p" / "back\\slash", "x");
  // The byte 0xFF cannot occur in UTF-8. Creating such a name needs a file system that accepts
  // arbitrary bytes, as those on Linux commonly do.
  write_skill_folder(root() / std::string("bad\xff"), "x");
  // Here the bad byte sits in a parent folder. The expected message shows it as U+FFFD, the bytes
  // EF BF BD, and quotes the path, whereas a bad last name gets a message of its own without a
  // path.
  write_skill_folder(root() / std::string("mid\xfe") / "s", "x");
  // Makes nested/SKILL.md a folder with a skill inside it. The link to it below therefore leads to
  // a real directory that has no SKILL.md at its own top.
  write_skill_folder(root() / "nested" / "SKILL.md" / "no", "x");
  make_link(root(), claude_skills() / "to-root");
  make_link(store() / "outside", claude_skills() / "to-outside");
  make_link(root() / "bad:name", claude_skills() / "colon");
  make_link(root() / "p" / "back\\slash", claude_skills() / "backslash");
  make_link(root() / std::string("bad\xff"), claude_skills() / "not-utf8");
  make_link(root() / std::string("mid\xfe") / "s", claude_skills() / "mid-not-utf8");
  make_link(root() / "gone", claude_skills() / "broken");
  make_link(root() / "nested" / "SKILL.md", claude_skills() / "into-a-file");
  // The message quotes the resolved path, which differs from root() when the temporary directory
  // is itself reached through a link.
  const std::string real_root = stdfs::canonical(root()).string();
  struct Case {
    const char* name;
    std::string at;
    std::string want;  // the whole text, or its start where the system's text follows
  } const cases[] = {
      {"a real folder", (root() / "ok").string(), "登记目标不是目录链接: " + (root() / "ok").string()},
      {"nothing there", (claude_skills() / "none").string(), "无法读取链接 "},
      {"a broken link", (claude_skills() / "broken").string(), "库内链接指向的目标不可读: "},
      {"the root itself", (claude_skills() / "to-root").string(), "链接目标不能是库根目录"},
      {"outside the root", (claude_skills() / "to-outside").string(),
       "链接目标不在本地库内，不能原地登记: " + stdfs::canonical(store() / "outside").string()},
      {"a name with a colon", (claude_skills() / "colon").string(), "非法 rel_path: bad:name"},
      {"a name with a backslash", (claude_skills() / "backslash").string(),
       "非法 rel_path: p/back\\slash"},
      {"a last name that is not UTF-8", (claude_skills() / "not-utf8").string(),
       "库内链接目标目录名无效"},
      {"a middle name that is not UTF-8", (claude_skills() / "mid-not-utf8").string(),
       "非法 rel_path: mid\xEF\xBF\xBD/s"},
      {"a target without SKILL.md at its top", (claude_skills() / "into-a-file").string(),
       "库内技能实体缺少 SKILL.md: " + real_root + "/nested/SKILL.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto adopted = adopt(c.at);
    ASSERT_FALSE(adopted);
    EXPECT_TRUE(adopted.error().text.starts_with(c.want)) << adopted.error().text;
  }
  EXPECT_TRUE(skill_rows().empty());
  EXPECT_TRUE(deployment_rows().empty());
  EXPECT_TRUE(audit_rows().empty());
}

TEST_F(AdoptLibraryLinkTest, AFailedWriteLeavesTheRowsAsTheyWere) {
  write_skill_folder(root() / "s", "x");
  make_link(root() / "s", claude_skills() / "s");
  // The trigger fails the deployment insert. In SQLite, ABORT undoes just the failing statement,
  // so a skill record inserted before it disappears only if the surrounding transaction is rolled
  // back, which is what the empty skill table shows.
  ASSERT_TRUE(db().execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON skill_deployments "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
  auto adopted = adopt(claude_skills() / "s");
  ASSERT_FALSE(adopted);
  // The trigger's own text follows the fixed prefix.
  EXPECT_EQ(adopted.error().text, "库内链接登记失败: refused");
  EXPECT_TRUE(skill_rows().empty());  // the new record went with the transaction
  EXPECT_TRUE(audit_rows().empty());
}

// Works on plain records without a database. An absent instance id is matched as a value of its
// own: it finds an agent-global row that has none, but not a project row.
TEST(HasInstanceDeploymentTest, MatchesAgentGlobalRowsOfTheInstance) {
  records::DeploymentRecord agent;
  agent.scope = records::DeploymentScope::AgentGlobal;
  agent.agent_instance_id = "i";
  records::DeploymentRecord project;
  project.scope = records::DeploymentScope::Project;
  records::DeploymentRecord unowned;
  unowned.scope = records::DeploymentScope::AgentGlobal;
  const std::vector<records::DeploymentRecord> rows{agent, project};
  EXPECT_TRUE(has_instance_deployment(rows, "i"));
  EXPECT_FALSE(has_instance_deployment(rows, "j"));
  EXPECT_FALSE(has_instance_deployment(rows, std::nullopt));  // the project row has none either
  const std::vector<records::DeploymentRecord> with_unowned{unowned};
  EXPECT_TRUE(has_instance_deployment(with_unowned, std::nullopt));
}

}  // namespace
}  // namespace velmor::library
