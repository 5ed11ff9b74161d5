// Deployment rows: the stored path form, exact lookups by path, ordering, the two updates, the
// deletions and the constraints that refuse a row, on a fresh database.
#include "db/deployment_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::db {
namespace {

using records::DeploymentHealth;
using records::DeploymentMode;
using testing::agent_deployment;
using testing::is_engine_time;
using testing::kInsertTime;
using testing::project_deployment;
using testing::rows;
using ::testing::StartsWith;

// Exercises the deployment row functions on a database that already holds two library skills.
// Records go in through insert_deployment and are checked both through the loading functions and
// by direct SQL, so a mistake shared by writer and reader still shows. Two rules shape the test
// data: a target path can be occupied once, and a skill can have one deployment per agent instance
// and one per project root. Tests that expect a refusal compare a snapshot of the rows before and
// after.
class DeploymentRowsTest : public testing::RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    // Deployments refer to library skills by foreign key, so both skills must exist before any
    // insert.
    add_skill_row("skill-a", "alpha");
    add_skill_row("skill-b", "beta");
  }

  void insert(const records::DeploymentRecord& record) {
    auto inserted = insert_deployment(db(), record);
    // An ASSERT in a helper leaves the helper, not the test: a failed insert marks the test as
    // failed, but its remaining lines still run.
    ASSERT_TRUE(inserted) << inserted.error().text;
  }

  // Reads the stored text of one column directly, past the record mapping. SQL NULL comes back as
  // the text "NULL".
  std::string raw(std::string_view column_name, std::string_view id) {
    return column("skill_deployments", column_name, "id", id);
  }

  records::DeploymentRecord load(std::string_view path) {
    auto found = load_deployment_by_path(db(), path);
    EXPECT_TRUE(found) << found.error().text;
    // Both a failed query and an absent row end in an empty record, so the caller's comparison
    // fails instead of dereferencing nothing.
    if (!found || !*found) {
      ADD_FAILURE() << "no deployment at " << path;
      return {};
    }
    return **found;
  }
};

TEST_F(DeploymentRowsTest, InsertedRecordsReadBackFieldForField) {
  records::DeploymentRecord agent =
      agent_deployment("dep-agent", "skill-a", "/home/u/.claude/skills/alpha", "claude-code@cli");
  // The optional fields get distinct values so that a swapped or forgotten column shows up in the
  // comparison of whole records.
  agent.health_status = DeploymentHealth::LinkReplaced;
  agent.fallback_reason = "symlink_failed: x; junction_failed: y";
  agent.last_error = "something";
  agent.last_checked_at = "2024-05-01T08:00:00+00:00";
  agent.updated_at = "2024-05-01T09:00:00.123+00:00";
  records::DeploymentRecord project =
      project_deployment("dep-project", "skill-a", "/work/app/.claude/skills/alpha", "/work/app");
  // A project deployment is valid without a project id, as long as it has its root.
  project.project_id.reset();
  project.health_status = DeploymentHealth::TargetMissing;

  for (const records::DeploymentRecord& record : {agent, project}) {
    SCOPED_TRACE(record.id);
    insert(record);
    // Whole records can be compared because neither target path ends in a slash, so storing leaves
    // them unchanged.
    EXPECT_EQ(load(record.target_path), record);
  }
  // The enumerations are checked as stored text as well. A wrong spelling used by both writer and
  // reader would survive the round trip above.
  EXPECT_EQ(rows(db(), "SELECT id, scope, mode, health_status FROM skill_deployments ORDER BY id"),
            (std::vector<std::string>{"dep-agent|agent_global|symlink|link_replaced",
                                      "dep-project|project|copy|target_missing"}));
}

TEST_F(DeploymentRowsTest, PathsAreStoredInThePortableForm) {
  // Storing strips trailing slashes and changes nothing else: "/p2/skills/alpha///" becomes
  // "/p2/skills/alpha", while the doubled slash in "/p5//skills" stays. The path "/" is kept, as
  // stripping it would leave an empty text. The same rule holds for target path and project root.
  struct Case {
    std::string name;
    std::string target_path;
    std::optional<std::string> project_root;
    std::string want_target;
    std::string want_root;
  } cases[] = {
      {"trailing slash", "/p1/skills/alpha/", "/p1/", "/p1/skills/alpha", "/p1"},
      {"several trailing slashes", "/p2/skills/alpha///", "/p2//", "/p2/skills/alpha", "/p2"},
      {"already portable", "/p3/skills/alpha", "/p3", "/p3/skills/alpha", "/p3"},
      {"backslash is a name character", "/p4/skills/al\\pha\\", "/p4\\", "/p4/skills/al\\pha\\",
       "/p4\\"},
      {"inner doubled slashes stay", "/p5//skills/alpha/", "/p5", "/p5//skills/alpha", "/p5"},
      {"the root stays", "/", "/", "/", "/"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows of all cases stay in the table together, so each needs its own id, and each case
    // has its own path and root as well.
    const std::string id = "dep-" + std::to_string(++n);
    const records::DeploymentRecord record =
        project_deployment(id, "skill-a", c.target_path, *c.project_root);
    insert(record);
    EXPECT_EQ(raw("target_path", id), c.want_target);
    EXPECT_EQ(raw("project_root", id), c.want_root);
  }
  // An agent deployment has no project root, which stays NULL.
  insert(agent_deployment("dep-agent", "skill-b", "/agents/beta/", "instance-1"));
  // The rule applies to agent deployments too: "/agents/beta/" has lost its slash.
  EXPECT_EQ(raw("target_path", "dep-agent"), "/agents/beta");
  EXPECT_EQ(raw("project_root", "dep-agent"), "NULL");
}

TEST_F(DeploymentRowsTest, PathLookupsCompareTheStoredTextExactly) {
  insert(agent_deployment("dep-1", "skill-a", "/home/u/skills/alpha", "instance-1"));
  // The lookup does not bring its argument into the stored form. "/home/u/skills/alpha/" finds
  // nothing, although an insert with that spelling would have been stored without the slash, so
  // callers must pass the stored form.
  struct Case {
    std::string path;
    bool found;
  } cases[] = {
      {"/home/u/skills/alpha", true},   {"/home/u/skills/alpha/", false},
      {"/home/u/skills/Alpha", false},  {"/home/u//skills/alpha", false},
      {"/home/u/skills/alpha ", false}, {"home/u/skills/alpha", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto found = load_deployment_by_path(db(), c.path);
    ASSERT_TRUE(found) << found.error().text;
    // A path without a deployment is a successful lookup with an empty optional, not an error.
    EXPECT_EQ(found->has_value(), c.found);
    if (c.found) {
      EXPECT_EQ((*found)->id, "dep-1");
    }
  }
}

TEST_F(DeploymentRowsTest, ProjectLookupFindsTheSkillsDeploymentIntoThatRootOnly) {
  insert(project_deployment("dep-p1", "skill-a", "/p1/.skills/alpha", "/p1"));
  insert(project_deployment("dep-p2", "skill-a", "/p2/.skills/alpha", "/p2"));
  insert(project_deployment("dep-b", "skill-b", "/p3/.skills/beta", "/p3"));
  // This agent deployment lies below /p3 without having a project root, so the lookup of skill-a
  // in /p3 must still find nothing.
  insert(agent_deployment("dep-agent", "skill-a", "/p3/agent/alpha", "instance-1"));
  // Unlike the lookup by path, this one strips trailing slashes from the root, so "/p1//" finds
  // dep-p1. It does not resolve the path, so "/p1/." is a different root. Skill and root must both
  // match: /p3 belongs to skill-b alone.
  struct Case {
    std::string skill, root;
    std::optional<std::string> want;
  } cases[] = {
      {"skill-a", "/p1", "dep-p1"},       {"skill-a", "/p2", "dep-p2"},
      {"skill-a", "/p1/", "dep-p1"},      {"skill-a", "/p1//", "dep-p1"},
      {"skill-a", "/p1/.", std::nullopt}, {"skill-a", "/p3", std::nullopt},
      {"skill-b", "/p1", std::nullopt},   {"skill-b", "/p3", "dep-b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skill + " " + c.root);
    auto found = project_deployments_of_skill(db(), c.skill, c.root);
    ASSERT_TRUE(found) << found.error().text;
    ASSERT_EQ(found->has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ((*found)->id, *c.want);
    }
  }
}

TEST_F(DeploymentRowsTest, DeploymentsOfASkillAreOldestFirst) {
  // A skill without deployments gives an empty list, not an error.
  auto none = deployments_of_skill(db(), "skill-a");
  ASSERT_TRUE(none) << none.error().text;
  EXPECT_TRUE(none->empty());

  // The expected order early, middle, late differs both from the insertion order and from the
  // alphabetical order of the ids, so sorting by creation time is what it takes to pass.
  const std::pair<std::string, std::string> made[] = {{"dep-late", "2024-05-03T00:00:00+00:00"},
                                                      {"dep-early", "2024-05-01T00:00:00+00:00"},
                                                      {"dep-middle", "2024-05-02T00:00:00+00:00"}};
  int n = 0;
  for (const auto& [id, created] : made) {
    // The counter gives every record its own agent instance, since a second deployment of skill-a
    // to the same instance would be refused.
    records::DeploymentRecord record =
        agent_deployment(id, "skill-a", "/agents/" + id, "instance-" + std::to_string(++n));
    record.created_at = created;
    insert(record);
  }
  // instance-1 can be used again because this row belongs to another skill, and it must not appear
  // in the list.
  insert(agent_deployment("dep-other", "skill-b", "/agents/other", "instance-1"));

  auto listed = deployments_of_skill(db(), "skill-a");
  ASSERT_TRUE(listed) << listed.error().text;
  std::vector<std::string> ids;
  for (const auto& record : *listed) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"dep-early", "dep-middle", "dep-late"}));
}

TEST_F(DeploymentRowsTest, AgentTargetPathsListEverySkillsAgentDeploymentsOnly) {
  // The trailing slash is there to show that the list returns the stored form of the path.
  insert(agent_deployment("dep-1", "skill-a", "/agents/one/alpha/", "instance-1"));
  insert(agent_deployment("dep-2", "skill-b", "/agents/two/beta", "instance-2"));
  insert(project_deployment("dep-3", "skill-a", "/project/.skills/alpha", "/project"));
  auto paths = agent_global_target_paths(db());
  ASSERT_TRUE(paths) << paths.error().text;
  // Sorted here so that the test does not depend on the order the function returns.
  std::sort(paths->begin(), paths->end());
  EXPECT_EQ(*paths, (std::vector<std::string>{"/agents/one/alpha", "/agents/two/beta"}));
}

TEST_F(DeploymentRowsTest, HealthUpdateReplacesTheHashOnlyWhenGiven) {
  struct Case {
    std::string name;
    DeploymentHealth health;
    // The two optionals mean different things when absent: no hash keeps the stored one, while no
    // error clears the stored one.
    std::optional<std::string> hash, error;
    std::string want;  // health_status|deployed_hash|last_error
  } cases[] = {
      {"without hash keeps it", DeploymentHealth::Behind, std::nullopt, "drifted",
       "behind|deployed-hash|drifted"},
      {"with hash replaces it", DeploymentHealth::Ok, "hash-new", std::nullopt, "ok|hash-new|NULL"},
      {"absent error clears an earlier one", DeploymentHealth::LinkBroken, std::nullopt,
       std::nullopt, "link_broken|deployed-hash|NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse one id, path and agent instance, so the previous row has to be removed.
    ASSERT_TRUE(db().execute("DELETE FROM skill_deployments"));
    records::DeploymentRecord record = agent_deployment("dep-1", "skill-a", "/agents/alpha", "instance-1");
    // Starting with an error makes it visible whether an update replaces or clears it.
    record.last_error = "earlier error";
    insert(record);
    ASSERT_TRUE(set_deployment_health(db(), "dep-1", c.health, c.hash, c.error));
    EXPECT_EQ(rows(db(), "SELECT health_status, deployed_hash, last_error FROM skill_deployments"),
              std::vector<std::string>{c.want});
    // An update of health also moves both times, even when the hash is kept; created_at must stay
    // as inserted.
    EXPECT_TRUE(is_engine_time(raw("last_checked_at", "dep-1")));
    EXPECT_TRUE(is_engine_time(raw("updated_at", "dep-1")));
    EXPECT_EQ(raw("created_at", "dep-1"), kInsertTime);
  }
}

TEST_F(DeploymentRowsTest, TheHealthWriterWritesWhatSetDeploymentHealthWould) {
  // The last id is given to a record that is not inserted, hence the loops that stop one short of
  // the end.
  const std::vector<std::string> ids = {"same", "new-health", "new-error", "new-hash", "missing"};
  std::vector<records::DeploymentRecord> stored;
  for (size_t i = 0; i + 1 < ids.size(); ++i) {
    records::DeploymentRecord record = agent_deployment(ids[i], "skill-a", "/agents/" + ids[i],
                                                        "instance-" + std::to_string(i));
    record.last_error = "earlier error";
    insert(record);
    stored.push_back(record);
  }
  // This record exists in memory alone, as if its row had been deleted between loading and
  // writing.
  stored.push_back(agent_deployment("missing", "skill-a", "/agents/missing", "instance-9"));
  const std::optional<std::string> earlier = "earlier error";
  DeploymentHealthWriter writer(db());
  // The five writes differ in one respect at a time: repeated values, a new health, a cleared
  // error, a new hash and a row that does not exist. As with set_deployment_health, an absent hash
  // keeps the stored one and an absent error clears it.
  ASSERT_TRUE(writer.write(stored[0], DeploymentHealth::Ok, std::nullopt, earlier));
  ASSERT_TRUE(writer.write(stored[1], DeploymentHealth::Behind, std::nullopt, earlier));
  ASSERT_TRUE(writer.write(stored[2], DeploymentHealth::Ok, std::nullopt, std::nullopt));
  ASSERT_TRUE(writer.write(stored[3], DeploymentHealth::Ok, "hash-new", earlier));
  ASSERT_TRUE(writer.write(stored[4], DeploymentHealth::Ok, std::nullopt, std::nullopt));
  EXPECT_EQ(raw("last_checked_at", "same"), kInsertTime);  // gathered until the flush
  // Until this call the row "same" still had its insert time. Code that uses the writer must flush
  // before it reads the rows back.
  ASSERT_TRUE(writer.flush());
  // rowid follows insertion order. The write for "missing" neither failed nor created a row, so
  // four rows remain.
  EXPECT_EQ(rows(db(), "SELECT id, health_status, deployed_hash, last_error FROM "
                       "skill_deployments ORDER BY rowid"),
            (std::vector<std::string>{"same|ok|deployed-hash|earlier error",
                                      "new-health|behind|deployed-hash|earlier error",
                                      "new-error|ok|deployed-hash|NULL",
                                      "new-hash|ok|hash-new|earlier error"}));
  for (size_t i = 0; i + 1 < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    // The times move even for "same", whose other columns read as before: a check that finds
    // nothing new still counts as a check.
    EXPECT_TRUE(is_engine_time(raw("last_checked_at", ids[i])));
    EXPECT_TRUE(is_engine_time(raw("updated_at", ids[i])));
  }
}

TEST_F(DeploymentRowsTest, AllDeploymentsAreOldestFirst) {
  records::DeploymentRecord late = agent_deployment("late", "skill-a", "/agents/late", "i-1");
  late.created_at = "2024-05-03T00:00:00+00:00";
  records::DeploymentRecord early = agent_deployment("early", "skill-b", "/agents/early", "i-2");
  early.created_at = "2024-05-01T00:00:00+00:00";
  // The later record goes in first, so returning rows in insertion order would fail.
  insert(late);
  insert(early);
  auto all = all_deployments(db());
  ASSERT_TRUE(all) << all.error().text;
  ASSERT_EQ(all->size(), 2u);
  // Comparing with the record loaded by path shows that both queries fill the fields alike.
  EXPECT_EQ((*all)[0], load("/agents/early"));
  EXPECT_EQ((*all)[1].id, "late");
}

TEST_F(DeploymentRowsTest, ModeSwitchMakesTheDeploymentHealthy) {
  records::DeploymentRecord record = agent_deployment("dep-1", "skill-a", "/agents/alpha", "instance-1");
  // The row starts broken and with an error so that the reset by the mode switch can be seen.
  record.health_status = DeploymentHealth::LinkBroken;
  record.last_error = "broken";
  insert(record);
  // The switch stores the mode, hash and fallback reason it is given, sets the health to ok and
  // clears last_error, all in one call.
  ASSERT_TRUE(set_deployment_mode(db(), "dep-1", DeploymentMode::Copy, "hash-copy",
                                  std::string("symlink_failed: denied")));
  EXPECT_EQ(rows(db(),
                 "SELECT mode, deployed_hash, health_status, fallback_reason, last_error "
                 "FROM skill_deployments"),
            std::vector<std::string>{"copy|hash-copy|ok|symlink_failed: denied|NULL"});
  EXPECT_TRUE(is_engine_time(raw("last_checked_at", "dep-1")));
  EXPECT_TRUE(is_engine_time(raw("updated_at", "dep-1")));

  // An absent fallback reason clears the stored one, so the reason for the earlier copy does not
  // cling to the new link.
  ASSERT_TRUE(
      set_deployment_mode(db(), "dep-1", DeploymentMode::Symlink, "hash-link", std::nullopt));
  EXPECT_EQ(rows(db(), "SELECT mode, deployed_hash, fallback_reason FROM skill_deployments"),
            std::vector<std::string>{"symlink|hash-link|NULL"});
}

TEST_F(DeploymentRowsTest, AProjectDeploymentCannotBecomeALink) {
  insert(project_deployment("dep-1", "skill-a", "/project/.skills/alpha", "/project"));
  // The snapshot shows that the refused update left the stored rows as they were.
  const auto before = all_rows();
  auto refused = set_deployment_mode(db(), "dep-1", DeploymentMode::Symlink, "h", std::nullopt);
  ASSERT_FALSE(refused);
  // Just the start is compared, as the engine's text goes on with details of the constraint.
  EXPECT_THAT(refused.error().text, StartsWith("CHECK constraint failed"));
  EXPECT_EQ(all_rows(), before);
}

TEST_F(DeploymentRowsTest, DeletionsRemoveTheirRowsOnly) {
  insert(agent_deployment("dep-1", "skill-a", "/agents/alpha", "instance-1"));
  insert(agent_deployment("dep-2", "skill-a", "/agents/two/alpha", "instance-2"));
  ASSERT_TRUE(delete_deployment(db(), "dep-1"));
  // Deleting an id that does not exist succeeds, so callers need not look it up first.
  ASSERT_TRUE(delete_deployment(db(), "nobody"));
  EXPECT_EQ(rows(db(), "SELECT id FROM skill_deployments"), std::vector<std::string>{"dep-2"});
}

TEST_F(DeploymentRowsTest, OtherSkillsAtATargetAreDeletedAndCounted) {
  insert(agent_deployment("dep-a", "skill-a", "/agents/shared", "instance-1"));
  // The cases run in order on the same row, and the last one removes it. The first spares the row
  // because it belongs to the skill named in the call. The second shows that the path is compared
  // as given: with a trailing slash it matches nothing, so the count is 0.
  struct Case {
    std::string name, path, skill;
    std::int64_t want_count;
    std::vector<std::string> want_left;
  } cases[] = {
      {"own row stays", "/agents/shared", "skill-a", 0, {"dep-a"}},
      {"other spelling matches nothing", "/agents/shared/", "skill-b", 0, {"dep-a"}},
      {"another skill takes over", "/agents/shared", "skill-b", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned count is the number of rows removed, and 0 is a normal success.
    auto deleted = delete_other_deployments_at_target(db(), c.path, c.skill);
    ASSERT_TRUE(deleted) << deleted.error().text;
    EXPECT_EQ(*deleted, c.want_count);
    EXPECT_EQ(rows(db(), "SELECT id FROM skill_deployments"), c.want_left);
  }
}

TEST_F(DeploymentRowsTest, RefusedInsertsChangeNothing) {
  insert(agent_deployment("dep-agent", "skill-a", "/agents/one/alpha", "instance-1"));
  insert(project_deployment("dep-project", "skill-a", "/proj/.skills/alpha", "/proj"));
  // Takes the record by value, so the change applies to a copy, and an invalid record can be built
  // inside the table below.
  auto with = [](records::DeploymentRecord record, auto change) {
    change(record);
    return record;
  };
  // The colliding records otherwise use free values, such as instance-9 for an occupied path, so
  // that a single rule can be the cause. Paths and roots are stripped before they are stored,
  // which is why "/agents/one/alpha/" and "/proj/" collide with rows written without the slash.
  // The CHECK cases break the rules tying scope to mode, tool and project root.
  struct Case {
    std::string name;
    records::DeploymentRecord record;
    std::string want_prefix;
  } cases[] = {
      {"same skill, same agent instance, other path",
       agent_deployment("dep-x", "skill-a", "/agents/elsewhere/alpha", "instance-1"),
       "UNIQUE constraint failed"},
      {"other skill at an occupied path",
       agent_deployment("dep-x", "skill-b", "/agents/one/alpha", "instance-9"),
       "UNIQUE constraint failed"},
      {"occupied path spelled with a trailing slash",
       agent_deployment("dep-x", "skill-b", "/agents/one/alpha/", "instance-9"),
       "UNIQUE constraint failed"},
      {"same skill, same project root spelled differently",
       project_deployment("dep-x", "skill-a", "/proj/other/alpha", "/proj/"),
       "UNIQUE constraint failed"},
      {"id taken", agent_deployment("dep-agent", "skill-b", "/agents/free", "instance-2"),
       "UNIQUE constraint failed"},
      {"project deployment as a link",
       with(project_deployment("dep-x", "skill-b", "/other/.skills/beta", "/other"),
            [](records::DeploymentRecord& r) { r.mode = DeploymentMode::Symlink; }),
       "CHECK constraint failed"},
      {"agent deployment with a project root",
       with(agent_deployment("dep-x", "skill-b", "/agents/beta", "instance-2"),
            [](records::DeploymentRecord& r) { r.project_root = "/proj"; }),
       "CHECK constraint failed"},
      {"agent deployment without a tool",
       with(agent_deployment("dep-x", "skill-b", "/agents/beta", "instance-2"),
            [](records::DeploymentRecord& r) { r.tool_type.reset(); }),
       "CHECK constraint failed"},
      {"project deployment without a root",
       with(project_deployment("dep-x", "skill-b", "/other/.skills/beta", "/other"),
            [](records::DeploymentRecord& r) { r.project_root.reset(); }),
       "CHECK constraint failed"},
      {"unknown library skill", agent_deployment("dep-x", "nobody", "/agents/nobody", "instance-2"),
       "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew in each round, so a row that slipped in is blamed on the case that caused it.
    const auto before = all_rows();
    auto inserted = insert_deployment(db(), c.record);
    ASSERT_FALSE(inserted);
    EXPECT_THAT(inserted.error().text, StartsWith(c.want_prefix));
    EXPECT_EQ(all_rows(), before);
  }
  // The skill's project deployment does not count against its agent deployments.
  insert(project_deployment("dep-more", "skill-a", "/agents/two/alpha", "/agents/two"));
}

TEST_F(DeploymentRowsTest, UnknownStoredEnumerationsFailReadsAndTheWholeList) {
  insert(agent_deployment("dep-good", "skill-a", "/agents/good", "instance-1"));
  insert(agent_deployment("dep-bad", "skill-a", "/agents/bad", "instance-2"));
  // The table's own checks would refuse these texts, so they are suspended for this one update and
  // switched on again. Such values could otherwise not be stored through this schema.
  ASSERT_TRUE(
      db().execute_batch("PRAGMA ignore_check_constraints=ON;"
                         "UPDATE skill_deployments SET mode = 'hardlink', "
                         "health_status = 'sick' WHERE id = 'dep-bad';"
                         "PRAGMA ignore_check_constraints=OFF;"));
  // Both columns are bad, but the mode is converted before the health, so the error names the
  // mode. Index 8 is its position in the selected columns, counted from 0.
  const std::string want = "Conversion error from type Text at index: 8, 未知部署模式: hardlink";
  auto one = load_deployment_by_path(db(), "/agents/bad");
  ASSERT_FALSE(one);
  EXPECT_EQ(one.error().text, want);
  // One unreadable row fails the whole list. Nothing is skipped, so a caller cannot mistake a
  // shortened list for a complete one.
  auto listed = deployments_of_skill(db(), "skill-a");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().text, want);
  // The good row can still be loaded by its own path, as that query does not touch the bad one.
  EXPECT_EQ(load("/agents/good").id, "dep-good");
}

TEST_F(DeploymentRowsTest, MappingReportsBadValuesInItsReadingOrder) {
  // Columns: id, library_skill_id, target_path, scope, agent_instance_id, tool_type, project_id,
  // project_root, mode, deployed_hash, health_status, fallback_reason, last_error,
  // last_checked_at, created_at, updated_at.
  struct Case {
    std::string name;
    // These are SQL expressions pasted into the query, so "'global'" carries its own quotes and
    // "NULL" is a real NULL.
    std::string id, scope, mode, deployed_hash, health, last_checked_at;
    // Taken together, the cases fix this order: the scope text is read, then the id, then scope
    // and mode are converted, then the hash is read, the health converted and the times read.
    // Where two values are bad, the earlier step supplies the error, so moving a read in the
    // mapping changes the message.
    std::string want;
  } cases[] = {
      {"scope before mode and health", "'i'", "'global'", "'hardlink'", "'h'", "'sick'", "'t'",
       "Conversion error from type Text at index: 3, 未知部署范围: global"},
      {"mode before health", "'i'", "'project'", "'hardlink'", "'h'", "'sick'", "'t'",
       "Conversion error from type Text at index: 8, 未知部署模式: hardlink"},
      {"health alone", "'i'", "'project'", "'copy'", "'h'", "'sick'", "'t'",
       "Conversion error from type Text at index: 10, 未知部署状态: sick"},
      {"the three texts are read before the id", "NULL", "NULL", "'copy'", "'h'", "'ok'", "'t'",
       "Invalid column type Null at index: 3, name: scope"},
      {"the id is read before the scope is converted", "NULL", "'global'", "'copy'", "'h'", "'ok'",
       "'t'", "Invalid column type Null at index: 0, name: id"},
      {"the mode is converted before the hash is read", "'i'", "'project'", "'hardlink'", "NULL",
       "'ok'", "'t'", "Conversion error from type Text at index: 8, 未知部署模式: hardlink"},
      {"the hash is read before the health is converted", "'i'", "'project'", "'copy'", "NULL",
       "'sick'", "'t'", "Invalid column type Null at index: 9, name: deployed_hash"},
      {"the health is converted before the times are read", "'i'", "'project'", "'copy'", "'h'",
       "'sick'", "NULL", "Conversion error from type Text at index: 10, 未知部署状态: sick"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Selects constants in the column order the mapping expects, so no table or constraint gets in
    // the way of bad values. The positions matter: scope is at 3, mode at 8, deployed_hash at 9
    // and health_status at 10. The aliases supply the names printed in the column-type errors.
    const std::string select =
        "SELECT " + c.id + " AS id, 's', '/t', " + c.scope + " AS scope, NULL, NULL, NULL, " +
        "'/p', " + c.mode + " AS mode, " + c.deployed_hash + " AS deployed_hash, " + c.health +
        " AS health_status, NULL, NULL, " + c.last_checked_at + " AS last_checked_at, 'c', 'u'";
    auto mapped = db().query_row(select, map_deployment_row);
    ASSERT_FALSE(mapped);
    EXPECT_EQ(mapped.error().text, c.want);
  }
}

}  // namespace
}  // namespace velmor::db
