// Updating a cloud-managed library skill: the baseline guard and force, the rows and snapshot of
// an update, the author icon and title rules, snapshot expiry after 21 updates, copy deployments
// brought along or left with their edits, and a library left as it was by every failure before
// the commit.
#include "cloud/cloud_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/cloud_payload.h"
#include "db/db_test_support.h"
#include "deploy/deploy_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"
#include "support/tree_snapshot.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using records::DeploymentHealth;
using records::DeploymentMode;
using testing::DeployWorld;
using testing::make_payload;
using testing::Payload;
using testing::skill_entries;
using testing::snapshot_tree;
using testing::TreeSnapshot;

// Runs apply_cloud_update_journaled against a library seeded with one linked skill and compares
// what is left on disk and in the database. UpdateWorld seeds the folder and its rows with kV1,
// its update() applies a payload, and tree_of() gives the folder expected afterwards. Failures are
// injected either as file operations that return an error or as SQL statements that fail. After a
// refused or undone update, state() taken before and after must be equal.
const Payload kV1 = make_payload(skill_entries("PDF Tools", "1.0.0", "icon: 📄\n"));
// Differs from kV1 in SKILL.md and in the script, so a folder replaced by halves matches neither
// tree. It also has no icon line.
const Payload kV2 = make_payload(skill_entries("PDF Tools", "2.0.0"));
constexpr const char* kRel = ".spaces/ws-1/pdf";

TreeSnapshot tree_of(const Payload& payload) {
  TreeSnapshot tree{{"", "dir"}};
  for (const auto& file : payload.files) {
    const auto slash = file.path.rfind('/');
    if (slash != std::string::npos) tree[file.path.substr(0, slash)] = "dir";
    tree[file.path] = std::string(file.path.ends_with(".sh") ? "file 0755 " : "file 0644 ") +
                      std::string(file.content.begin(), file.content.end());
  }
  return tree;
}

// The modes must match those in tree_of(), or a copy written here would not compare equal to the
// expected tree.
void write_payload(const stdfs::path& folder, const Payload& payload) {
  for (const auto& file : payload.files) {
    testing::write_file(folder / file.path, std::string(file.content.begin(), file.content.end()),
                        file.path.ends_with(".sh") ? 0755 : 0644);
  }
}

// A deploy world holding "s1" at kRel with v1's content, linked for user-1 to cs-1 at v1.
struct UpdateWorld {
  // The folder, content_hash, base_hash and latest_cloud_hash all stand at v1, which lets an
  // update pass the baseline guard without force. The display name differs from the title so that
  // a test can tell which one was used. EXPECT is used because ASSERT returns from the function,
  // which a constructor does not allow.
  UpdateWorld() {
    write_payload(folder(), kV1);
    EXPECT_TRUE(world.db().execute(
        "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
        "icon, icon_source, display_name, created_at, updated_at) VALUES ('s1', 'pdf', ?1, "
        "'PDF Tools', ?2, '{}', '📄', 'author', 'My PDF', '2024-01-01T00:00:00+00:00', "
        "'2024-01-01T00:00:00+00:00')",
        kRel, kV1.manifest.content_hash));
    EXPECT_TRUE(world.db().execute(
        "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
        "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
        "latest_cloud_hash, listing_hash, created_at, updated_at) VALUES ('s1', 'user-1', "
        "'cs-1', 'ws-1', 'team', 'v1', ?1, 'v1', ?1, 'listing-1', '2024-01-01 00:00:00', "
        "'2024-01-01 00:00:00')",
        kV1.manifest.content_hash));
  }
  // Builds a new environment around `ops` on each call, so one test can mix plain and faulty
  // updates on the same world.
  Result<void> update(const Payload& payload, const std::string& version, bool force = false,
                      platform::FileOps& ops = platform::system_file_ops(),
                      const std::string& owner = "user-1") {
    deploy::DeployEnv env = world.env(ops);
    return apply_cloud_update_journaled(
        env, CloudUpdate{owner, "s1", payload.manifest, payload.files, version, force});
  }
  stdfs::path folder() const { return world.library / kRel; }
  stdfs::path snapshots() const { return world.home.root() / ".velmor-snapshots"; }
  std::string sql(const std::string& query) { return db::testing::scalar(world.db(), query); }
  std::vector<std::string> rows(const std::string& query) {
    return db::testing::rows(world.db(), query);
  }
  using State = std::vector<std::string>;
  // The library tree, the snapshots kept and every row but the journal's.
  State state() {
    // The journal is left out because a failed update records itself there, which would make the
    // states differ. Snapshots count by folder name as well as by row, so a folder left behind
    // without its row shows up too.
    State all = world.rows();
    for (std::string& row : rows("SELECT * FROM local_download_snapshots ORDER BY rowid")) {
      all.push_back(std::move(row));
    }
    for (const auto& [path, entry] : snapshot_tree(world.library)) {
      all.push_back("library/" + path + ": " + entry);
    }
    for (const std::string& name : testing::names_with_prefix(snapshots(), "")) {
      all.push_back("snapshot: " + name);
    }
    return all;
  }

  DeployWorld world;
};

// The fixture's own world is new for each test; tests that loop over cases build a separate
// UpdateWorld per case instead.
class CloudUpdateTest : public ::testing::Test, public UpdateWorld {};

TEST_F(CloudUpdateTest, CleanUpdateReplacesContentAndKeepsTheOldAsASnapshot) {
  ASSERT_TRUE(update(kV2, "v2"));
  EXPECT_EQ(snapshot_tree(folder()), tree_of(kV2));
  EXPECT_TRUE(world.announced(folder() / "SKILL.md"));
  EXPECT_EQ(rows("SELECT content_hash, version, title, manifest_json FROM library_skills"),
            std::vector<std::string>{kV2.manifest.content_hash + "|2.0.0|PDF Tools|" +
                                     records::serialize_skill_manifest(kV2.manifest)});
  // Base and latest both move to v2, while the identity, listing_hash and created_at stay: the
  // link is updated in place and not made anew.
  EXPECT_EQ(rows("SELECT cloud_skill_id, workspace_id, workspace_type, base_version, base_hash, "
                 "latest_cloud_version, latest_cloud_hash, listing_hash, created_at FROM "
                 "library_skill_attributions"),
            std::vector<std::string>{"cs-1|ws-1|team|v2|" + kV2.manifest.content_hash + "|v2|" +
                                     kV2.manifest.content_hash + "|listing-1|2024-01-01 00:00:00"});
  const auto snapshot = rows(
      "SELECT id, skill_path, snapshot_path, previous_cloud_skill_id, previous_version_id, "
      "previous_content_hash, installed_version_id, installed_content_hash, status, "
      "resolved_at FROM local_download_snapshots");
  ASSERT_EQ(snapshot.size(), 1u);
  const std::string id = sql("SELECT id FROM local_download_snapshots");
  // The folder name ends in the row's id, which ties a kept folder to its row.
  const stdfs::path kept = snapshots() / (".velmor-lib-snapshot-" + id);
  EXPECT_EQ(snapshot[0], id + "|" + folder().string() + "|" + kept.string() + "|cs-1|v1|" +
                             kV1.manifest.content_hash + "|v2|" + kV2.manifest.content_hash +
                             "|active|NULL");
  EXPECT_EQ(snapshot_tree(kept), tree_of(kV1));
  // For a cloud update source_path holds the version id and not a path.
  EXPECT_EQ(rows("SELECT operation_type, phase, status, library_skill_id, source_path, "
                 "source_hash, last_error FROM library_operations"),
            std::vector<std::string>{"cloud_update|database_committed|completed|s1|v2|" +
                                     kV2.manifest.content_hash + "|NULL"});
}

TEST_F(CloudUpdateTest, BaselineGuardAndIdentity) {
  struct Case {
    std::string name;
    std::string prepare;  // SQL run first
    bool force;
    std::string owner;
    std::string want;  // "ok" or the refusal
  };
  // The edit is made in the row alone while the folder still holds v1, so the refusal rests on the
  // recorded hash. The third case leaves the content as it is and fails on the owner.
  const std::vector<Case> cases = {
      {"modified library refused", "UPDATE library_skills SET content_hash = 'edited'", false,
       "user-1", "本地库内容已修改，需先处理冲突，未执行更新"},
      {"modified library forced", "UPDATE library_skills SET content_hash = 'edited'", true,
       "user-1", "ok"},
      {"linked only for another owner", "", false, "user-2", "库记录无云端身份，无法执行云端更新"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld w;
    if (!c.prepare.empty()) {
      ASSERT_TRUE(w.world.db().execute_batch(c.prepare));
    }
    // Taken after the prepared SQL, so that its change does not count as one made by the update.
    const State before = w.state();
    auto updated = w.update(kV2, "v2", c.force, platform::system_file_ops(), c.owner);
    EXPECT_EQ(updated ? "ok" : updated.error().text, c.want);
    if (c.want != "ok") {
      EXPECT_EQ(w.state(), before);
      // Phase and status are both "failed", followed by the same text the caller got.
      EXPECT_EQ(w.sql("SELECT phase || status || last_error FROM library_operations"),
                "failedfailed" + c.want);
    } else {
      EXPECT_EQ(snapshot_tree(w.folder()), tree_of(kV2));
      EXPECT_EQ(w.sql("SELECT base_hash FROM library_skill_attributions"),
                kV2.manifest.content_hash);
    }
  }
  // A skill id without a library row ends with SQLite's own message and leaves no journal row,
  // unlike the refusals above.
  UpdateWorld w;
  deploy::DeployEnv env = w.world.env();
  auto unknown = apply_cloud_update_journaled(
      env, CloudUpdate{"user-1", "nope", kV2.manifest, kV2.files, "v2", false});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(w.sql("SELECT count(*) FROM library_operations"), "0");
}

TEST_F(CloudUpdateTest, IconAndTitleRules) {
  // Without name and version the title becomes "My PDF", though the row's title was "PDF Tools".
  // In the query below, NULL columns are tested with IS NULL since || with a NULL gives NULL; the
  // two ones make "11".
  const Payload nameless = make_payload({{"SKILL.md", "---\nicon: 🛠\n---\nbody"}});
  ASSERT_TRUE(update(nameless, "v2"));
  // No name in SKILL.md: the title as read, the display name, is kept; the author icon follows
  // the new SKILL.md.
  EXPECT_EQ(sql("SELECT title || '|' || (description IS NULL) || (version IS NULL) || '|' || "
                "icon || '|' || icon_source || '|' || display_name FROM library_skills"),
            "My PDF|11|🛠|author|My PDF");
  ASSERT_TRUE(world.db().execute(
      "UPDATE library_skills SET icon = 'blob:mine', icon_blob_ref = 'blob:mine', "
      "icon_source = 'custom'"));
  // No force is needed, since the first update moved the baseline to its own content. kV2 brings
  // no icon, so an update that applied the author rule to a custom icon would lose it here.
  ASSERT_TRUE(update(kV2, "v3"));
  EXPECT_EQ(sql("SELECT icon || icon_blob_ref || icon_source FROM library_skills"),
            "blob:mineblob:minecustom");
}

TEST_F(CloudUpdateTest, TwentyOneUpdatesKeepTheNewestTwentySnapshots) {
  for (int i = 1; i <= 21; ++i) {
    // Alternating makes each update change the content: odd runs install kV2, even ones kV1. Run i
    // installs version i + 1, so the first snapshot belongs to v2 and the last run, 21, leaves kV2
    // in the library.
    const Payload& payload = i % 2 ? kV2 : kV1;
    auto updated = update(payload, "v" + std::to_string(i + 1));
    ASSERT_TRUE(updated) << i << ": " << updated.error().text;
  }
  EXPECT_EQ(rows("SELECT status, count(*) FROM local_download_snapshots GROUP BY status ORDER BY "
                 "status"),
            (std::vector<std::string>{"active|20", "expired|1"}));
  const std::string expired =
      sql("SELECT snapshot_path FROM local_download_snapshots WHERE status = 'expired'");
  EXPECT_EQ(sql("SELECT installed_version_id FROM local_download_snapshots WHERE status = "
                "'expired'"),
            "v2");
  EXPECT_NE(sql("SELECT resolved_at FROM local_download_snapshots WHERE status = 'expired'"),
            "NULL");
  // symlink_status does not follow links, so even a dangling link left at that path would count as
  // present.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(expired)));
  EXPECT_EQ(testing::names_with_prefix(snapshots(), ".velmor-lib-snapshot-").size(), 20u);
  EXPECT_EQ(snapshot_tree(folder()), tree_of(kV2));
}

TEST_F(CloudUpdateTest, TheNewContentIsSyncedBeforeAnExpiredSnapshotGoes) {
  // Fills the history to its limit of twenty, so that the next update is the one that has to
  // remove a snapshot. Run 20 installs kV1 as v21, which makes kV2 a real change for v22.
  for (int i = 1; i <= 20; ++i) {
    ASSERT_TRUE(update(i % 2 ? kV2 : kV1, "v" + std::to_string(i + 1)));
  }
  // No failure is set; the object serves for its record of the calls, from which the order is
  // checked.
  testing::FaultyFileOps ops;
  ASSERT_TRUE(update(kV2, "v22", false, ops));
  testing::expect_synced_before_removal(ops, folder(),
                                        testing::named_with(".velmor-lib-snapshot-"));
}

TEST_F(CloudUpdateTest, CopyDeploymentsFollowUnlessEdited) {
  struct Copy {
    std::string id;
    std::function<void(const stdfs::path&)> shape;  // what the copy looks like before the update
    std::string deployed_hash;
    DeploymentMode mode;
    DeploymentHealth want_health;
    std::string want_error;
    bool want_new_content;
  };
  const auto as_v1 = [](const stdfs::path& t) { write_payload(t, kV1); };
  // The outcome depends on the recorded hash, the content found and the mode. A copy that still
  // matches its record is replaced and a deleted one is made again; edits and foreign objects stay
  // and get an error.
  const std::vector<Copy> copies = {
      {"untouched", as_v1, kV1.manifest.content_hash, DeploymentMode::Copy, DeploymentHealth::Ok,
       "NULL", true},
      {"edited",
       [&](const stdfs::path& t) {
         write_payload(t, kV1);
         testing::write_file(t / "SKILL.md", "my edit");
       },
       kV1.manifest.content_hash, DeploymentMode::Copy, DeploymentHealth::Diverged,
       "目标副本有本地修改或与库分叉，拒绝自动覆盖", false},
      {"edited after holding the new content",
       [&](const stdfs::path& t) {
         // The record already names the new library hash, so library and record agree and just the
         // copy is off: LocallyModified. In the case above the record names v1 and the content is
         // neither version, which gives Diverged.
         write_payload(t, kV2);
         testing::write_file(t / "notes.md", "mine");
       },
       kV2.manifest.content_hash, DeploymentMode::Copy, DeploymentHealth::LocallyModified,
       "目标副本有本地修改或与库分叉，拒绝自动覆盖", false},
      {"deleted", [](const stdfs::path&) {}, kV1.manifest.content_hash, DeploymentMode::Copy,
       DeploymentHealth::Ok, "NULL", true},
      {"became a file", [](const stdfs::path& t) { testing::write_file(t, "file"); },
       kV1.manifest.content_hash, DeploymentMode::Copy, DeploymentHealth::Diverged,
       "目标对象与部署记录不一致", false},
      {"link", [&](const stdfs::path& t) { testing::make_link(folder(), t); },
       kV1.manifest.content_hash, DeploymentMode::Symlink, DeploymentHealth::Ok, "NULL", false},
  };
  std::map<std::string, TreeSnapshot> before;
  for (const Copy& c : copies) {
    const stdfs::path target = world.skills / c.id;
    c.shape(target);
    before[c.id] = snapshot_tree(target);
    records::DeploymentRecord row = world.agent_row(c.id, "s1", target, c.mode, "agent:" + c.id);
    row.deployed_hash = c.deployed_hash;
    world.add_row(row);
  }
  // One update handles all six targets and succeeds, so a copy that is refused must not stop the
  // others or the update itself.
  ASSERT_TRUE(update(kV2, "v2"));
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.id);
    const stdfs::path target = world.skills / c.id;
    const auto row = world.row(c.id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->health_status, c.want_health);
    EXPECT_EQ(row->last_error.value_or("NULL"), c.want_error);
    if (c.want_new_content) {
      EXPECT_EQ(snapshot_tree(target), tree_of(kV2));
      EXPECT_EQ(row->deployed_hash, kV2.manifest.content_hash);
    } else {
      // This also covers the link: it leads to the library folder and shows the new content
      // without being touched, and its recorded hash stays at v1.
      EXPECT_EQ(snapshot_tree(target), before[c.id]);
      EXPECT_EQ(row->deployed_hash, c.deployed_hash);
    }
  }
}

TEST_F(CloudUpdateTest, RowFailurePutsTheOldFolderBack) {
  const State before = state();
  // The snapshot row is written after the folders were exchanged, so this failure forces the
  // exchange to be undone. The cause follows the prefix in the error text.
  world.fail_statements("INSERT ON local_download_snapshots");
  auto updated = update(kV2, "v2");
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().text, "更新记录失败，已恢复原库目录: injected failure");
  EXPECT_EQ(state(), before);
}

TEST_F(CloudUpdateTest, TextNamesTheSnapshotWhenTheOldFolderCannotReturn) {
  struct Case {
    std::string name;
    std::function<std::optional<int>(const testing::FileCall&)> placement_failure;
    std::string want_prefix;
  };
  const std::vector<Case> cases = {
      {"placement",
       [](const testing::FileCall& call) -> std::optional<int> {
         // The record of the update in progress is written; the new content is not.
         if (call.op == "write_file" && call.path.parent_path().filename() != ".velmor-intents") {
           return EIO;
         }
         return std::nullopt;
       },
       "更新失败，原库目录未能恢复，内容保留在 "},
      {"rows", [](const testing::FileCall&) -> std::optional<int> { return std::nullopt; },
       "更新记录失败，原库目录未能恢复，内容保留在 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateWorld w;
    if (c.name == "rows") w.world.fail_statements("INSERT ON local_download_snapshots");
    testing::FaultyFileOps ops;
    const stdfs::path snapshots = w.snapshots();
    // The path of a rename is its source: moving the old folder into the snapshots passes, and
    // moving it back out fails with EXDEV. The case's own rule then decides whether the placement
    // fails too; in "rows" the failing insert starts the return instead.
    ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
      if (call.op == "rename_noreplace" && call.path.parent_path() == snapshots) return EXDEV;
      return c.placement_failure(call);
    });
    auto updated = w.update(kV2, "v2", false, ops);
    ASSERT_FALSE(updated);
    const auto kept = testing::names_with_prefix(snapshots, ".velmor-lib-snapshot-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(
        updated.error().text.starts_with(c.want_prefix + (snapshots / kept[0]).string() + ": "))
        << updated.error().text;
    EXPECT_EQ(snapshot_tree(snapshots / kept[0]), tree_of(kV1));
    // The row still names v1, so it agrees with the kept folder and not with a half-made update.
    EXPECT_EQ(w.sql("SELECT content_hash FROM library_skills"), kV1.manifest.content_hash);
  }
}

TEST_F(CloudUpdateTest, FaultSweepLeavesTheLibraryAsItWas) {
  // Each run has its own world, so one fault cannot affect the next. A fault may end in failure,
  // with nothing changed, or be absorbed, with the update complete and one snapshot kept; anything
  // between the two fails the test.
  testing::sweep_faults([](testing::FaultyFileOps& ops) {
    UpdateWorld w;
    const State before = w.state();
    auto updated = w.update(kV2, "v2", false, ops);
    if (!updated) {
      EXPECT_EQ(w.state(), before) << updated.error().text;
      return;
    }
    EXPECT_EQ(snapshot_tree(w.folder()), tree_of(kV2));
    EXPECT_EQ(w.sql("SELECT count(*) FROM local_download_snapshots"), "1");
  });
}

}  // namespace
}  // namespace velmor::cloud
