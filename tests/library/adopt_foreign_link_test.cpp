// Adoption of links to skill folders outside the library: the content joins the library once, the
// link is re-pointed and recorded, and every failure puts things back as they were.
#include "library/adopt_foreign_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "db/db_test_support.h"
#include "library/library_fixture.h"
#include "skill/manifest.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/scripted_link_ops.h"
#include "support/tree_snapshot.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::link_target;
using testing::write_skill_folder;
using velmor::testing::FaultyFileOps;
using velmor::testing::make_link;
using velmor::testing::ScriptedLinkOps;
using velmor::testing::snapshot_tree;
using velmor::testing::TreeSnapshot;
using velmor::testing::write_file;
using Texts = std::vector<std::string>;

// The slug differs from the outside folder's name "ext", so the tests can tell which of the two
// named the library folder.
constexpr const char* kSkillMd = "---\nname: My Skill\nslug: my-skill\nicon: 🚀\n---\nbody\n";

// A library with one outside skill folder in the foreign store and a link to it in claude's
// skill folder.
struct ForeignWorld : testing::LibraryWorld {
  ForeignWorld() {
    // The script in a subfolder makes the snapshot comparisons cover nested files and not just
    // SKILL.md.
    write_skill_folder(store() / "ext", kSkillMd, {{"scripts/run.sh", "echo hi"}});
    make_link(store() / "ext", link);
  }
  // Tests that inject failures pass their own file or link operations; the others run on the real
  // file system.
  Result<LinkAdoptionOutcome> adopt(const stdfs::path& at,
                                    platform::FileOps& ops = platform::system_file_ops(),
                                    platform::LinkOps& links = platform::system_link_ops()) {
    const auto instances = agents();
    return adopt_foreign_link(db(), root(), at, instances, ops, links);
  }
  std::string hash_of(const stdfs::path& folder) {
    auto manifest = skill::build_skill_manifest(folder);
    EXPECT_TRUE(manifest) << manifest.error().text;
    return manifest ? manifest->content_hash : "";
  }
  // A library skill row written directly (its folder is the caller's affair).
  void add_library_skill(const std::string& id, const std::string& rel_path,
                         const std::string& content_hash) {
    // Takes the last part of the path: ".spaces/ws/my-skill" gives "my-skill". Without a slash
    // rfind returns npos, and adding one wraps to 0, so "kept" stays whole.
    const std::string slug = rel_path.substr(rel_path.rfind('/') + 1);
    auto inserted = db().execute(
        "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?2, ?4, '{}', ?5, ?5)",
        id, slug, rel_path, content_hash, "2024-01-01T00:00:00+00:00");
    EXPECT_TRUE(inserted) << inserted.error().text;
  }
  // Adopted links hold the resolved path of the root, so comparisons must resolve it too in case
  // the home lies behind a link.
  std::string real_root() { return stdfs::canonical(root()).string(); }
  std::string claude_instance() { return agents()[0].instance_id; }
  // The metadata of the last audit row.
  json last_audit() {
    // Needs at least one audit row, as back() on an empty list is undefined.
    const std::string row = audit_rows().back();
    // The columns are joined by "|" and the metadata comes last, so its JSON starts one character
    // after the first "|{".
    return json::parse(row.substr(row.find("|{") + 1));
  }

  // Member initializers run after the base class is built and before the constructor's body, so
  // the body above can already use this path.
  stdfs::path link = claude_skills() / "ext";
};

// gtest builds a new fixture object for each test, so each one starts with its own library,
// outside folder and link.
class AdoptForeignLinkTest : public ::testing::Test, public ForeignWorld {};

TEST_F(AdoptForeignLinkTest, CopiesInRepointsAndRecords) {
  const TreeSnapshot store_before = snapshot_tree(store());
  const std::string hash = hash_of(store() / "ext");
  auto adopted = adopt(link);
  ASSERT_TRUE(adopted) << adopted.error().text;
  const std::string id = skill_id("my-skill");
  EXPECT_EQ(adopted->library_skill_id, id);
  EXPECT_EQ(adopted->slug, "my-skill");
  EXPECT_EQ(adopted->mode, records::DeploymentMode::Symlink);
  EXPECT_FALSE(adopted->already_registered);

  EXPECT_EQ(link_target(link), real_root() + "/my-skill");
  EXPECT_EQ(snapshot_tree(root() / "my-skill"), snapshot_tree(store() / "ext"));
  // Adoption copies: the outside folder must keep its content, since other links may still lead to
  // it.
  EXPECT_EQ(snapshot_tree(store()), store_before);
  EXPECT_EQ(skill_rows(), Texts{"my-skill|my-skill|My Skill|NULL|NULL|🚀|author|" + hash});
  // The record describes the outside folder it was copied from.
  EXPECT_EQ(json::parse(skill_column("my-skill", "manifest_json"))["rootPath"],
            stdfs::canonical(store() / "ext").string());
  // The deployment is recorded under the link's own path, not under the library folder it leads
  // to.
  EXPECT_EQ(deployment_rows(), Texts{link.string() + "|" + id + "|agent_global|" +
                                     claude_instance() + "|claude-code|symlink|" + hash +
                                     "|ok|NULL"});
  // The audit text is compared as a whole. nlohmann::json keeps object keys sorted, so dump()
  // gives the same order however the keys were written.
  const json metadata = {{"externalTarget", stdfs::canonical(store() / "ext").string()},
                         {"linkPath", link.string()},
                         {"mode", "Symlink"},
                         {"reused", false},
                         {"slug", "my-skill"}};
  EXPECT_EQ(audit_rows(), Texts{"library_adopt_foreign_link|" + id + "|success|" + metadata.dump()});
  for (const char* column : {"last_checked_at", "created_at", "updated_at"}) {
    const std::string time = db::testing::scalar(db(), std::string("SELECT ") + column +
                                                           " FROM skill_deployments");
    EXPECT_TRUE(testing::is_rfc3339_utc(time)) << column << " " << time;
  }
  // Adopting again changes nothing, even once the link leads elsewhere.
  write_skill_folder(store() / "other", "x");
  stdfs::remove(link);
  make_link(store() / "other", link);
  auto again = adopt(link);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_TRUE(again->already_registered);
  EXPECT_EQ(again->library_skill_id, id);
  EXPECT_EQ(again->slug, "my-skill");
  // A path that already has a deployment record is answered from that record: the link is not
  // pulled back to the library and no second audit row appears.
  EXPECT_EQ(link_target(link), (store() / "other").string());
  EXPECT_EQ(audit_rows().size(), 1u);
}

TEST(AdoptForeignLinkNamesTest, FolderNamesAndReuse) {
  // Each case starts from a new world, changes it with prepare, adopts the one link and checks
  // which library folder it ends up at. The -2 cases cover the ways a name can be taken: by a
  // skill row whose folder lies elsewhere, by a real folder, and by a dangling link that a plain
  // existence check would miss.
  struct Case {
    const char* name;
    std::string skill_md;
    std::function<void(ForeignWorld&)> prepare;
    std::string want_folder;  // below the root, where the link leads afterwards
    bool reused;
  } const cases[] = {
      {"the front matter's slug", kSkillMd, [](auto&) {}, "my-skill", false},
      {"the link's name without a slug", "---\nname: N\n---\n", [](auto&) {}, "ext", false},
      {"a slug another skill holds", kSkillMd,
       [](auto& w) { w.add_library_skill("a", ".spaces/ws/my-skill", "other-hash"); },
       "my-skill-2", false},
      {"a folder already in the root", kSkillMd,
       [](auto& w) { write_skill_folder(w.root() / "my-skill", "different"); }, "my-skill-2",
       false},
      {"a dangling link already in the root", kSkillMd,
       [](auto& w) { make_link(w.root() / "gone", w.root() / "my-skill"); }, "my-skill-2", false},
      {"same content already in the library", kSkillMd,
       [](auto& w) {
         write_skill_folder(w.root() / "kept", kSkillMd, {{"scripts/run.sh", "echo hi"}});
         // The hash is computed from the folder just written, so the row and the folder agree.
         // Reuse needs both: the "vanished" case has the matching hash but no folder, and gets a
         // new copy.
         w.add_library_skill("a", "kept", w.hash_of(w.root() / "kept"));
       },
       "kept", true},
      {"same hash but its folder is gone", kSkillMd,
       [](auto& w) { w.add_library_skill("a", "vanished", w.hash_of(w.store() / "ext")); },
       "my-skill", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForeignWorld w;
    // Must come before prepare, because some cases hash the outside folder and need its final
    // SKILL.md.
    write_file(w.store() / "ext" / "SKILL.md", c.skill_md);
    c.prepare(w);
    // Counted after prepare, which may add a row itself. In the "vanished" case the count goes
    // from 1 to 2; in the reuse case it stays at 1.
    const size_t skills_before = w.skill_rows().size();
    auto adopted = w.adopt(w.link);
    ASSERT_TRUE(adopted) << adopted.error().text;
    EXPECT_EQ(link_target(w.link), w.real_root() + "/" + c.want_folder);
    EXPECT_EQ(snapshot_tree(w.root() / c.want_folder), snapshot_tree(w.store() / "ext"));
    EXPECT_EQ(w.skill_rows().size(), skills_before + (c.reused ? 0 : 1));
    EXPECT_EQ(w.last_audit()["reused"], c.reused);
    EXPECT_EQ(w.deployment_rows().size(), 1u);
  }
}

TEST_F(AdoptForeignLinkTest, TwoAgentsLinkingOneFolderShareOneLibraryFolder) {
  const stdfs::path second = codex_skills() / "ext-too";
  make_link(store() / "ext", second);
  ASSERT_TRUE(adopt(link));
  auto again = adopt(second);
  ASSERT_TRUE(again) << again.error().text;
  // Registration goes by link path. This path is new, so a full adoption runs, but the equal
  // content leads it to the library folder made by the first one.
  EXPECT_FALSE(again->already_registered);
  EXPECT_EQ(link_target(second), link_target(link));
  EXPECT_EQ(skill_rows().size(), 1u);
  EXPECT_EQ(last_audit()["reused"], true);
  const Texts rows = deployment_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("|claude-code|"), std::string::npos);  // by path: .claude, .codex
  EXPECT_NE(rows[1].find("|codex:"), std::string::npos);
  EXPECT_NE(rows[1].find("|codex|"), std::string::npos);
}

TEST_F(AdoptForeignLinkTest, RefusalsChangeNothing) {
  write_skill_folder(claude_skills() / "real", "x");
  make_link(store() / "missing", claude_skills() / "broken");
  write_skill_folder(root() / "lib-skill", "x");
  write_skill_folder(root() / ".spaces" / "ws" / "s", "x");
  make_link(root() / "lib-skill", claude_skills() / "into-root");
  make_link(root() / ".spaces" / "ws" / "s", claude_skills() / "into-space");
  // SKILL.md lies one level down, in docs, which does not make the folder itself a skill.
  write_file(store() / "no-skill" / "docs" / "SKILL.md", "x");
  make_link(store() / "no-skill", claude_skills() / "no-skill");
  struct Case {
    const char* name;
    stdfs::path at;
    std::string want;  // the whole text, or its start where the system's text follows
  } const cases[] = {
      {"nothing there", claude_skills() / "none", "无法读取链接 " + (claude_skills() / "none").string() + ": "},
      {"a real folder", claude_skills() / "real",
       "入库目标不是目录链接: " + (claude_skills() / "real").string()},
      {"a broken link", claude_skills() / "broken", "外部链接指向的目标不可读: "},
      {"a link into the root", claude_skills() / "into-root", "链接已指向本地库，无需入库"},
      {"a link into a space", claude_skills() / "into-space", "链接已指向本地库，无需入库"},
      {"no SKILL.md at the top", claude_skills() / "no-skill",
       "外部技能实体缺少 SKILL.md: " + stdfs::canonical(store() / "no-skill").string()},
  };
  // Taken after all the links and folders are set up and compared once after the loop, so a change
  // made by any of the refusals shows.
  const TreeSnapshot before = home_snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto adopted = adopt(c.at);
    ASSERT_FALSE(adopted);
    EXPECT_TRUE(adopted.error().text.starts_with(c.want)) << adopted.error().text;
  }
  EXPECT_EQ(home_snapshot(), before);
  EXPECT_TRUE(skill_rows().empty());
  EXPECT_TRUE(deployment_rows().empty());
  EXPECT_TRUE(audit_rows().empty());
}

TEST_F(AdoptForeignLinkTest, FallsBackToACopyWhenNoLinkCanBeMade) {
  ScriptedLinkOps links;
  // Symlink creation now fails with EPERM, the error given where links are not permitted.
  links.symlink_error = EPERM;
  auto adopted = adopt(link, platform::system_file_ops(), links);
  ASSERT_TRUE(adopted) << adopted.error().text;
  EXPECT_EQ(adopted->mode, records::DeploymentMode::Copy);
  EXPECT_EQ(snapshot_tree(link), snapshot_tree(store() / "ext"));  // a real folder now
  const Texts rows = deployment_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("|copy|"), std::string::npos) << rows[0];
  // The deployment still counts as healthy. The text after "ok" keeps the reasons of both failed
  // attempts, symlink first and junction second, joined by "; ".
  EXPECT_NE(rows[0].find("|ok|symlink_failed: "), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("; junction_failed: "), std::string::npos) << rows[0];
  EXPECT_EQ(last_audit()["mode"], "Copy");
}

// The rows cannot be written: the skill already has a deployment for claude's instance.
struct RefusedRowsWorld : ForeignWorld {
  RefusedRowsWorld() {
    // The trigger aborts each insert into skill_deployments, so the adoption fails at its records,
    // after the link has already been re-pointed.
    EXPECT_TRUE(db().execute_batch(
        "CREATE TRIGGER refuse BEFORE INSERT ON skill_deployments "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    stdfs::remove(link);
    // The restored link must hold this very text. Putting back the resolved absolute path would
    // lead to the same folder but change what the user had stored.
    make_link("../../.skills-manager/skills/ext", link);  // a relative stored target
  }
};

TEST(AdoptForeignLinkRowsTest, AFailedRowWriteRestoresTheLinkAndRemovesTheCopy) {
  RefusedRowsWorld w;
  const TreeSnapshot before = w.home_snapshot();
  auto adopted = w.adopt(w.link);
  ASSERT_FALSE(adopted);
  EXPECT_EQ(adopted.error().text, "入库登记失败，已恢复原链接: refused");
  EXPECT_EQ(link_target(w.link), "../../.skills-manager/skills/ext");
  EXPECT_EQ(w.home_snapshot(), before);
  // The trigger refuses just the deployment, yet no skill row may remain either: the records are
  // kept together or not at all.
  EXPECT_TRUE(w.skill_rows().empty());
  EXPECT_TRUE(w.audit_rows().empty());
}

TEST(AdoptForeignLinkRowsTest, ASecondDeploymentForOneInstanceIsRefusedAndTheLinkRestored) {
  ForeignWorld w;
  write_skill_folder(w.root() / "kept", kSkillMd, {{"scripts/run.sh", "echo hi"}});
  w.add_library_skill("kept-id", "kept", w.hash_of(w.root() / "kept"));
  const stdfs::path first = w.claude_skills() / "first";
  make_link(w.root() / "kept", first);
  // Gives the skill "kept-id" a deployment for claude's instance at another path. The adoption
  // finds the same content in "kept", reuses that skill and then tries to record a second
  // deployment for the same pair.
  ASSERT_TRUE(w.db().execute(
      "INSERT INTO skill_deployments (id, library_skill_id, target_path, scope, agent_instance_id, "
      "tool_type, mode, deployed_hash, health_status, last_checked_at, created_at, updated_at) "
      "VALUES ('d1', 'kept-id', ?1, 'agent_global', ?2, 'claude-code', 'symlink', 'h', 'ok', "
      "'t', 't', 't')",
      first.string(), w.claude_instance()));
  auto adopted = w.adopt(w.link);
  ASSERT_FALSE(adopted);
  EXPECT_TRUE(adopted.error().text.starts_with("入库登记失败，已恢复原链接: ")) << adopted.error().text;
  EXPECT_EQ(link_target(w.link), (w.store() / "ext").string());
  EXPECT_TRUE(stdfs::exists(w.root() / "kept" / "SKILL.md"));  // a reused folder is never removed
  // The one row left is d1, written above; the refused deployment added none.
  EXPECT_EQ(w.deployment_rows().size(), 1u);
}

// Whatever single file operation fails, the adoption either succeeds completely or leaves the
// agent's link, the outside folder, the library and the database as they were.
TEST(AdoptForeignLinkFaultTest, EveryFailedStepLeavesEverythingAsItWas) {
  // The world is built inside the callback, so each run starts afresh and nothing left by one
  // failure reaches the next.
  velmor::testing::sweep_faults([](FaultyFileOps& ops) {
    ForeignWorld w;
    const TreeSnapshot before = w.home_snapshot();
    const std::string old_target = link_target(w.link);
    auto adopted = w.adopt(w.link, ops);
    // Some failures can be tolerated, and then the result must be complete: link re-pointed,
    // content equal and deployment recorded. A success with a part missing fails here.
    if (adopted) {
      EXPECT_EQ(link_target(w.link), w.real_root() + "/my-skill");
      EXPECT_EQ(snapshot_tree(w.root() / "my-skill"), snapshot_tree(w.store() / "ext"));
      EXPECT_EQ(w.deployment_rows().size(), 1u);
      return;
    }
    // The link's stored target is checked by itself first, so a wrong link is reported plainly and
    // not just as a differing snapshot.
    EXPECT_EQ(link_target(w.link), old_target);
    EXPECT_EQ(w.home_snapshot(), before);
    EXPECT_TRUE(w.skill_rows().empty());
    EXPECT_TRUE(w.deployment_rows().empty());
  });
}

// The same when the rows cannot be written and the link must be put back: the link then leads to
// its old target again or, when it could not be taken away, still to a library folder that stays.
// Nothing is ever written through it.
TEST(AdoptForeignLinkFaultTest, EveryFailedStepOfTheRestoreLeavesAWorkingLink) {
  velmor::testing::sweep_faults([](FaultyFileOps& ops) {
    RefusedRowsWorld w;
    const TreeSnapshot store_before = snapshot_tree(w.store());
    auto adopted = w.adopt(w.link, ops);
    // The trigger refuses the rows in each run, so no run can succeed and the way back is taken
    // even when the injected failure is harmless.
    ASSERT_FALSE(adopted);
    // While the link leads to the outside folder, writing or deleting through it would change that
    // folder; this comparison would show it.
    EXPECT_EQ(snapshot_tree(w.store()), store_before);
    EXPECT_TRUE(w.skill_rows().empty());
    const std::string now = link_target(w.link);
    // Two ends are accepted. Either the old relative text is back, or the link still leads to a
    // folder with a SKILL.md and the same content as the outside one. A missing or dangling link
    // would leave the agent without its skill.
    if (now != "../../.skills-manager/skills/ext") {
      ASSERT_TRUE(stdfs::exists(w.link / "SKILL.md")) << now;
      EXPECT_EQ(snapshot_tree(stdfs::canonical(w.link)), snapshot_tree(w.store() / "ext"));
    }
  });
}

}  // namespace
}  // namespace velmor::library
