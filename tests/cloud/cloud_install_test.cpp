// Installing a cloud skill into the library: which skill and folder receive it (new, linked,
// taken over, refused as a collision), the rows written, the target pre-check, and that a failure
// anywhere before the rows commit leaves the library and its rows as they were.
#include "cloud/cloud_install.h"

#include <gtest/gtest.h>

#include <optional>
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
using records::CloudInstallArgs;
using testing::DeployWorld;
using testing::make_payload;
using testing::Payload;
using testing::skill_entries;
using testing::snapshot_tree;

// Runs installs of a small cloud skill against a deploy world and compares the library folder and
// the database rows before and after. request() gives the standard arguments, which a test then
// varies; InstallWorld seeds skills, runs the install and takes the combined picture of folder and
// rows. A test seeds first, calls state() next, and only then installs, so that a refusal or
// failure can be held to "nothing changed". File-system faults come in through the FileOps
// argument, row faults through failing SQL statements.
const Payload kV1 = make_payload(skill_entries("PDF Tools", "1.0.0", "icon: 📄\n"));
// Differs from kV1 in content hash and has no icon line. Tests that seed kV1 and install kV2 can
// therefore tell the old folder from the new one by hash alone.
const Payload kV2 = make_payload(skill_entries("PDF Tools", "2.0.0"));

// Manifest and files come from the same payload, so they agree unless a test breaks them. "PDF
// Tools!" is not usable as it stands: the install turns it into the folder name "PDF-Tools".
// Confirmation is off by default, so a collision is refused unless a test asks for the takeover.
CloudInstallArgs request(const Payload& payload, const std::string& cloud_version = "v1",
                         bool confirm = false) {
  CloudInstallArgs args;
  args.owner_user_id = "user-1";
  args.directory_name = "PDF Tools!";
  args.manifest = payload.manifest;
  args.files = payload.files;
  args.cloud_skill_id = "cs-1";
  args.cloud_version_id = cloud_version;
  args.workspace_id = "ws-1";
  args.workspace_type = records::CloudWorkspaceType::Personal;
  args.confirm_overwrite = confirm;
  return args;
}

// A deploy world with the install's helpers; each fault-sweep run and table case builds its own.
struct InstallWorld {
  // The environment is built anew for each call around the given file operations, which lets one
  // world be seeded normally and then installed into with faults.
  Result<records::CloudInstallResult> install(
      const CloudInstallArgs& args, platform::FileOps& ops = platform::system_file_ops()) {
    deploy::DeployEnv env = world.env(ops);
    return install_cloud_skill(env, args, world.instances);
  }
  // A library skill holding `payload` at `rel_path`, linked for user-1 to cs-1 at v1.
  void seed_linked(const std::string& id, const std::string& rel_path, const Payload& payload,
                   const std::string& owner = "user-1", const std::string& cloud_skill = "cs-1") {
    // Files are written directly and not through the install's FileOps, so injected faults and
    // recorded calls belong to the install alone. The row takes the manifest's hash, so folder and
    // row agree at the start.
    for (const auto& file : payload.files) {
      testing::write_file(world.library / rel_path / file.path,
                          std::string(file.content.begin(), file.content.end()));
    }
    add_row(id, rel_path, payload.manifest.content_hash, "2024-01-01T00:00:00+00:00");
    link(id, owner, cloud_skill, payload.manifest.content_hash);
  }
  // Adds the row only and writes no folder, so a test can give a skill a recorded hash that
  // differs from what is on disk.
  void add_row(const std::string& id, const std::string& rel_path, const std::string& hash,
               const std::string& created_at) {
    // The slug is the last path segment: ".spaces/ws-1/pdf" gives "pdf". For a path without a
    // slash, rfind returns npos, and npos + 1 wraps to 0, so "top-level" is taken whole.
    const std::string slug = rel_path.substr(rel_path.rfind('/') + 1);
    // Parameters are used twice on purpose: ?2 is both slug and title, ?5 both times. The icon
    // starts as an automatic one, which a listing or author icon may replace, unlike a custom
    // icon.
    ASSERT_TRUE(world.db().execute(
        "INSERT INTO library_skills (id, slug, rel_path, title, content_hash, manifest_json, "
        "icon, icon_source, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?2, ?4, '{}', 'auto.png', 'auto_system', ?5, ?5)",
        id, slug, rel_path, hash, created_at));
  }
  // Base and latest both start at v1 with the same hash, as for a skill with no pending update.
  // The fixed dates and "listing-1" are markers that show whether a reinstall kept the existing
  // row or made a new one.
  void link(const std::string& id, const std::string& owner, const std::string& cloud_skill,
            const std::string& hash) {
    ASSERT_TRUE(world.db().execute(
        "INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
        "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
        "latest_cloud_hash, listing_hash, created_at, updated_at) VALUES (?1, ?2, ?3, 'ws-1', "
        "'personal', 'v1', ?4, 'v1', ?4, 'listing-1', '2024-01-01 00:00:00', "
        "'2024-01-01 00:00:00')",
        id, owner, cloud_skill, hash));
  }
  std::string sql(const std::string& query) { return db::testing::scalar(world.db(), query); }
  std::vector<std::string> rows(const std::string& query) {
    return db::testing::rows(world.db(), query);
  }
  // The library folder and every row, for "nothing changed" checks.
  using State = std::vector<std::string>;
  // Joins rows and files into one list, so a single comparison catches a stray folder, a changed
  // file and a changed row alike. Only the library folder is read; what lies in the backup folder
  // has to be checked separately.
  State state() {
    State all = world.rows();
    for (const auto& [path, entry] : snapshot_tree(world.library)) {
      all.push_back("library/" + path + ": " + entry);
    }
    return all;
  }

  DeployWorld world;
};

// Inherits one InstallWorld for tests with a single scenario. Table and sweep tests build a local
// one for each pass, because rows or folders left by one case would change how the next is
// decided.
class CloudInstallTest : public ::testing::Test, public InstallWorld {};

TEST_F(CloudInstallTest, NewSkillLandsInTheSpaceFolderWithItsRowsAndListing) {
  CloudInstallArgs args = request(kV1);
  args.listing = records::CloudSkillListing{"PDF Tools Pro", "Reads PDFs", "blob:abc", "1.0.0",
                                            std::vector<std::string>{"ai-agent"}};
  auto installed = install(args);
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_TRUE(installed->deployments.empty());
  // A new skill goes into the folder of the workspace the request names, below .spaces, and not to
  // the top of the library.
  const stdfs::path folder = world.library / ".spaces" / "ws-1" / "PDF-Tools";
  EXPECT_EQ(DeployWorld::hash_of(folder), kV1.manifest.content_hash);
  // Spells out mode 0755: the script arrives executable for everybody but writable only for its
  // owner.
  EXPECT_TRUE(stdfs::status(folder / "scripts" / "run.sh").permissions() ==
              (stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec |
               stdfs::perms::others_read | stdfs::perms::others_exec));
  const std::string id = installed->library_skill_id;
  // Keeps two sources apart: the title comes from SKILL.md, the display fields from the listing.
  // kV1 has an icon of its own, yet the listing's blob reference wins and is stored with source
  // "custom".
  EXPECT_EQ(rows("SELECT slug, rel_path, title, version, icon, icon_source, display_name, "
                 "display_description, display_version, icon_blob_ref FROM library_skills"),
            std::vector<std::string>{"PDF-Tools|.spaces/ws-1/PDF-Tools|PDF Tools|1.0.0|blob:abc|"
                                     "custom|PDF Tools Pro|Reads PDFs|1.0.0|blob:abc"});
  EXPECT_EQ(sql("SELECT id FROM library_skills"), id);
  // The third comparison column is SQL equality and yields 1: right after an install the base and
  // the latest cloud content are the same.
  EXPECT_EQ(rows("SELECT owner_user_id, cloud_skill_id, workspace_id, workspace_type, "
                 "base_version, base_hash = latest_cloud_hash, latest_cloud_version, base_hash, "
                 "listing_hash IS NOT NULL FROM library_skill_attributions"),
            std::vector<std::string>{"user-1|cs-1|ws-1|personal|v1|1|v1|" +
                                     kV1.manifest.content_hash + "|1"});
  EXPECT_EQ(sql("SELECT tag_slug FROM library_skill_tags"), "ai-agent");
  EXPECT_TRUE(world.announced(world.library / "anything"));
}

TEST_F(CloudInstallTest, ChoosesTheSkillAndFolder) {
  struct Case {
    std::string name;
    std::function<void(InstallWorld&)> seed;
    std::string directory;
    bool confirm;
    std::string want_id;      // "new" for a new skill
    std::string want_folder;  // rel path holding the installed content
    std::string want_error;
  };
  // The search runs in steps: a skill linked for this owner and cloud skill is reused at once,
  // then one in the same space with the same content or slug is a collision that needs
  // confirmation, and otherwise a new folder is made. Where a refusal is expected, the id in the
  // error text shows which skill was chosen.
  const std::vector<Case> cases = {
      {"linked skill reused wherever it lies, without confirmation",
       [&](InstallWorld& t) { t.seed_linked("linked", "top-level", kV1); }, "PDF Tools!", false,
       "linked", "top-level", ""},
      {"same content in the space refused unconfirmed",
       [&](InstallWorld& t) { t.seed_linked("mine", ".spaces/ws-1/pdf", kV2, "user-9", "cs-9"); },
       "x", false, "", "", "install-collision:mine"},
      {"same slug in the space taken over when confirmed",
       [&](InstallWorld& t) { t.world.add_skill("slugged", ".spaces/ws-1/PDF-Tools"); },
       "PDF Tools!", true, "slugged", ".spaces/ws-1/PDF-Tools", ""},
      {"older of two matches chosen",
       [&](InstallWorld& t) {
         // Both skills match, one by slug and one by content. The second row is dated 2020, so it
         // is the older and has to be the one named.
         t.world.add_skill("by-slug", ".spaces/ws-1/PDF-Tools");
         t.add_row("by-content", ".spaces/ws-1/older", kV2.manifest.content_hash,
                   "2020-01-01T00:00:00+00:00");
         // The file does not hold the content its row claims, so the match by content rests on the
         // recorded hash and not on reading the folder.
         testing::write_file(t.world.library / ".spaces/ws-1/older/SKILL.md", "old");
       },
       "PDF Tools!", false, "", "", "install-collision:by-content"},
      {"same content elsewhere never taken over",
       [&](InstallWorld& t) {
         // Both rows carry the very content being installed, but one lies at the top level and the
         // other in ws-2. Only the requested space is searched, so neither stops a new skill from
         // being made.
         t.add_row("top", "pdf", kV2.manifest.content_hash, "2020-01-01T00:00:00+00:00");
         t.add_row("other-space", ".spaces/ws-2/pdf", kV2.manifest.content_hash,
                   "2020-01-01T00:00:00+00:00");
       },
       "PDF Tools!", false, "new", ".spaces/ws-1/PDF-Tools", ""},
      {"a plain folder holds the wished name",
       [](InstallWorld& t) {
         // A folder without a row belongs to no known skill, so it is neither taken over nor
         // overwritten; the new folder moves on to the suffix "-2".
         stdfs::create_directories(t.world.library / ".spaces/ws-1/PDF-Tools");
       },
       "PDF Tools!", false, "new", ".spaces/ws-1/PDF-Tools-2", ""},
      {"nothing left of the name", [](InstallWorld&) {}, "!!!", false, "new", ".spaces/ws-1/skill",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallWorld t;
    c.seed(t);
    // Taken after seeding, so the comparison after a refusal covers exactly what the install
    // itself might have changed.
    const State before = t.state();
    CloudInstallArgs args = request(kV2, "v2", c.confirm);
    args.directory_name = c.directory;
    auto installed = t.install(args);
    if (!c.want_error.empty()) {
      ASSERT_FALSE(installed);
      EXPECT_EQ(installed.error().text, c.want_error);
      EXPECT_EQ(t.state(), before);
      continue;
    }
    ASSERT_TRUE(installed) << installed.error().text;
    // The id of a new skill is generated and cannot be predicted, so only reused skills are
    // compared by id; the queries below use the returned id in both cases.
    if (c.want_id != "new") {
      EXPECT_EQ(installed->library_skill_id, c.want_id);
    }
    EXPECT_EQ(DeployWorld::hash_of(t.world.library / c.want_folder), kV2.manifest.content_hash);
    EXPECT_EQ(t.sql("SELECT rel_path || '|' || content_hash FROM library_skills WHERE id = '" +
                    installed->library_skill_id + "'"),
              c.want_folder + "|" + kV2.manifest.content_hash);
    // The two columns are joined without a separator, so "v2v2" means that both base and latest
    // have moved to the installed version, whether the link was new or already there.
    EXPECT_EQ(t.sql("SELECT base_version || latest_cloud_version FROM "
                    "library_skill_attributions WHERE owner_user_id = 'user-1' AND "
                    "library_skill_id = '" +
                    installed->library_skill_id + "'"),
              "v2v2");
  }
}

TEST_F(CloudInstallTest, ReusedSkillKeepsItsLinkHistoryAndTakesTheNewContent) {
  seed_linked("linked", ".spaces/ws-1/pdf", kV1);
  // Gives the skill a name and icon chosen by the user, which the listing sent below also supplies
  // with other values, so that a wrong overwrite would show.
  ASSERT_TRUE(world.db().execute(
      "UPDATE library_skills SET display_name = 'Mine', icon = 'pick.png', icon_source = 'custom' "
      "WHERE id = 'linked'"));
  // This file is in neither payload. It disappears only if the folder is replaced as a whole;
  // copying the new files over the old ones would leave it.
  testing::write_file(world.library / ".spaces/ws-1/pdf/stale.txt", "gone after the install");
  CloudInstallArgs args = request(make_payload({{"SKILL.md", "no front matter"}}), "v2");
  args.listing = records::CloudSkillListing{"Cloud Name", std::nullopt, "blob:zzz", std::nullopt,
                                            std::nullopt};
  auto installed = install(args);
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(installed->library_skill_id, "linked");
  // The empty path is the folder itself. An exact match of the snapshot rules out leftovers from
  // kV1, such as its script, as well as stale.txt.
  EXPECT_EQ(snapshot_tree(world.library / ".spaces/ws-1/pdf"),
            (testing::TreeSnapshot{{"", "dir"}, {"SKILL.md", "file 0644 no front matter"}}));
  // Found by identity: the listing only fills, so the user's name and custom icon stay; the
  // title is the display name as read, since the new SKILL.md names none.
  EXPECT_EQ(sql("SELECT title || '|' || display_name || '|' || icon || '|' || icon_source || '|' "
                "|| (description IS NULL) || (version IS NULL) FROM library_skills"),
            "Mine|Mine|pick.png|custom|11");
  // The versions move to v2 while the creation time and listing hash keep their seeded values, so
  // the link row is updated in place and not deleted and inserted again.
  EXPECT_EQ(rows("SELECT base_version, latest_cloud_version, created_at, listing_hash FROM "
                 "library_skill_attributions"),
            std::vector<std::string>{"v2|v2|2024-01-01 00:00:00|listing-1"});
  // The old folder is set aside while the new one is put in place, and after success that backup
  // must be gone.
  EXPECT_TRUE(testing::names_with_prefix(world.home.root() / ".velmor-backups", ".velmor").empty());
}

// No fault is set here; FaultyFileOps serves to record the calls. The order matters for a power
// loss: if the old copy were removed before the new content had reached the disk, both could be
// lost.
TEST_F(CloudInstallTest, AReinstallSyncsTheNewContentBeforeTheOldFolderGoes) {
  seed_linked("linked", ".spaces/ws-1/pdf", kV1);
  testing::FaultyFileOps ops;
  auto installed = install(request(kV2, "v2"), ops);
  ASSERT_TRUE(installed) << installed.error().text;
  testing::expect_synced_before_removal(ops, world.library / ".spaces/ws-1/pdf",
                                        testing::named_with(".velmor-copy-backup-"));
}

TEST_F(CloudInstallTest, TakenOverSkillGetsTheListingOverItsOwnAndASecondOwner) {
  seed_linked("shared", ".spaces/ws-1/pdf", kV1);
  ASSERT_TRUE(world.db().execute(
      "UPDATE library_skills SET display_name = 'Mine', display_description = 'desc' "
      "WHERE id = 'shared'"));
  // user-2 has no link yet, so the skill is found by its content in the space and not by identity.
  // That path needs the confirmation, and it lets the listing replace values where a linked
  // reinstall only fills gaps.
  CloudInstallArgs args = request(kV1, "v1", true);
  args.owner_user_id = "user-2";
  args.listing = records::CloudSkillListing{"Cloud", std::nullopt, std::nullopt, std::nullopt,
                                            std::vector<std::string>{}};
  auto installed = install(args);
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(installed->library_skill_id, "shared");
  // Overwriting: the description the listing lacks is cleared, the auto icon (no reference)
  // gives way to the SKILL.md's author icon.
  EXPECT_EQ(sql("SELECT display_name || '|' || (display_description IS NULL) || '|' || icon || "
                "'|' || icon_source FROM library_skills"),
            "Cloud|1|📄|author");
  // The takeover adds a link for user-2 and leaves user-1's in place, since one library skill can
  // be attributed to several owners.
  EXPECT_EQ(sql("SELECT group_concat(owner_user_id) FROM library_skill_attributions"),
            "user-1,user-2");
}

TEST_F(CloudInstallTest, OccupiedTargetRefusedBeforeAnythingIsWritten) {
  // F13: the check looks where the deploy would write, the last rel path segment for agents and
  // the slug for projects, which differ for this linked skill.
  seed_linked("linked", ".spaces/ws-1/pdf", kV1);
  // Now the folder is "pdf" and the slug "pdf-slug", so a check that used one name for both kinds
  // of target would look at the wrong path in one of the two cases.
  ASSERT_TRUE(world.db().execute("UPDATE library_skills SET slug = 'pdf-slug'"));
  world.add_skill("other", "other");
  const stdfs::path project = world.projects / "app";
  struct Case {
    std::string name;
    stdfs::path occupied;
    bool agent;
  };
  for (const Case& c : {Case{"agent", world.skills / "pdf", true},
                        Case{"project", project / ".agents/skills/pdf-slug", false}}) {
    SCOPED_TRACE(c.name);
    // Clears the row of the previous case, so each pass has a single occupied target and a refusal
    // can only come from the one being tried.
    ASSERT_TRUE(world.db().execute("DELETE FROM skill_deployments"));
    records::DeploymentRecord row =
        world.agent_row("dep-other", "other", c.occupied, records::DeploymentMode::Copy);
    world.add_row(row);
    const State before = state();
    CloudInstallArgs args = request(kV2, "v2");
    if (c.agent)
      args.target_instance_ids = {DeployWorld::kInstanceId};
    else
      args.target_project_roots = {project.string()};
    auto installed = install(args);
    ASSERT_FALSE(installed);
    // The error names the skill that holds the target and not the one being installed. The linked
    // skill could otherwise be reinstalled without confirmation, so the refusal is due to the
    // target alone.
    EXPECT_EQ(installed.error().text, "install-collision:other");
    // The kV1 content is still in the library, which shows that the target check comes before the
    // library folder is replaced.
    EXPECT_EQ(state(), before);
  }
}

TEST_F(CloudInstallTest, DeploysToTargetsWithOutcomesAgentsFirst) {
  const stdfs::path project = world.projects / "app";
  CloudInstallArgs args = request(kV1);
  args.target_project_roots = {project.string()};
  // "missing" names no instance. It must yield a failed outcome of its own without stopping the
  // targets after it or undoing the install.
  args.target_instance_ids = {DeployWorld::kInstanceId, "missing"};
  auto installed = install(args);
  ASSERT_TRUE(installed) << installed.error().text;
  // One outcome per requested target. The project was set on the arguments first, yet it comes
  // last, after both agent ids in their given order.
  ASSERT_EQ(installed->deployments.size(), 3u);
  EXPECT_TRUE(installed->deployments[0].success);
  EXPECT_EQ(installed->deployments[1].error, "未检测到智能体实例: missing");
  EXPECT_TRUE(installed->deployments[2].success);
  EXPECT_EQ(DeployWorld::hash_of(project / ".agents/skills/PDF-Tools"), kV1.manifest.content_hash);
  // Only the two successful targets leave a deployment row.
  EXPECT_EQ(sql("SELECT count(*) FROM skill_deployments"), "2");
}

TEST_F(CloudInstallTest, RefusesBeforeWritingWithoutRootSkillMd) {
  const State before = state();
  // SKILL.md has to lie at the root and be spelled exactly so: a copy in a subfolder does not
  // count, nor does a lower-case name.
  for (const Payload& payload :
       {make_payload({{"docs/SKILL.md", "x"}}), make_payload({{"skill.md", "x"}})}) {
    auto installed = install(request(payload));
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, "技能缺少 SKILL.md");
  }
  CloudInstallArgs bad = request(kV1);
  // One byte more than the manifest states. The files are checked against the manifest before
  // anything reaches the library, and the error shows that the size is what gives it away.
  bad.files[0].content.push_back('!');
  auto refused = install(bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "文件大小校验失败: SKILL.md");
  EXPECT_EQ(state(), before);
}

TEST_F(CloudInstallTest, RowFailureTakesTheWrittenFolderBack) {
  struct Case {
    std::string name;
    bool reused;
    std::string failing;  // the statement event made to fail
    std::string want_prefix;
  };
  // New and reused skills fail differently. For a new one the written folder is removed and the
  // message says so; for a reused one the old folder is put back and the plain cause is returned,
  // hence the empty prefix. The tag cases fail at a different statement from the first case of
  // each kind, so a partly written set of rows is covered too.
  const std::vector<Case> cases = {
      {"new record's attribution", false, "INSERT ON library_skill_attributions",
       "库记录写入失败，已清理库目录: "},
      {"new record's listing tags", false, "INSERT ON library_skill_tags",
       "库记录写入失败，已清理库目录: "},
      {"reused record's content", true, "UPDATE OF content_hash ON library_skills", ""},
      {"reused record's listing tags", true, "INSERT ON library_skill_tags", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallWorld t;
    if (c.reused) t.seed_linked("linked", ".spaces/ws-1/pdf", kV1);
    const State before = t.state();
    // Set up after the seeding and the snapshot, so that only the install runs into the failing
    // statement.
    t.world.fail_statements(c.failing);
    CloudInstallArgs args = request(kV2, "v2");
    // Only the tags carry a value; without a tag to store, the two tag cases would never reach
    // their failing insert.
    args.listing = records::CloudSkillListing{std::nullopt, std::nullopt, std::nullopt,
                                              std::nullopt, std::vector<std::string>{"ai-agent"}};
    auto installed = t.install(args);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text, c.want_prefix + "injected failure");
    // For a reused skill this includes the files: the library must hold kV1 again, although kV2
    // had been written when the rows failed.
    EXPECT_EQ(t.state(), before);
  }
}

// The rows of a reinstall fail and the old folder cannot be moved back from its backup: the
// answer names the backup, which still holds the old content.
TEST_F(CloudInstallTest, AFailedReinstallThatCannotRestoreTheFolderSaysWhereItsContentIs) {
  seed_linked("linked", ".spaces/ws-1/pdf", kV1);
  const stdfs::path folder = world.library / ".spaces/ws-1/pdf";
  world.fail_statements("UPDATE OF content_hash ON library_skills");
  const stdfs::path backups = world.home.root() / ".velmor-backups";
  testing::FaultyFileOps ops;
  // Matches only the move from the backup folder to the skill's place. Setting the old folder
  // aside runs the other way, with the skill folder as source, so it succeeds and the install gets
  // as far as the rows.
  ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "rename_noreplace" && call.second == folder &&
        call.path.parent_path() == backups) {
      return EIO;
    }
    return std::nullopt;
  });
  auto installed = install(request(kV2, "v2"), ops);
  ASSERT_FALSE(installed);
  const std::vector<std::string> kept = testing::names_with_prefix(backups, ".velmor");
  ASSERT_EQ(kept.size(), 1u);
  // The cause at the end is the row failure that started the rollback, not the EIO of the failed
  // move back. The path lets the user find the content again.
  EXPECT_EQ(installed.error().text, "原库目录未能恢复，内容保留在 " + (backups / kept[0]).string() +
                                        ": injected failure");
  EXPECT_EQ(DeployWorld::hash_of(backups / kept[0]), kV1.manifest.content_hash);
  // The row still has the old hash, so it describes the content kept in the backup and the rows
  // were rolled back although the folder could not be.
  EXPECT_EQ(sql("SELECT content_hash FROM library_skills"), kV1.manifest.content_hash);
}

// Every file-system call of an install over a linked skill failing in turn: the install either
// lands completely or leaves the old folder and every row as they were.
TEST_F(CloudInstallTest, FaultSweepOverReusedRecordInstall) {
  // The world is built inside the callback, so each run starts from the same library and differs
  // only in the call that fails. Seeding does not go through `ops`, so the faults fall on the
  // install.
  testing::sweep_faults([](testing::FaultyFileOps& ops) {
    InstallWorld t;
    t.seed_linked("linked", ".spaces/ws-1/pdf", kV1);
    const State before = t.state();
    auto installed = t.install(request(kV2, "v2"), ops);
    // A failed call need not fail the install, so both answers are allowed. What is ruled out is a
    // mixture: an error with changes left behind, or a success whose folder and row do not both
    // hold kV2.
    if (!installed) {
      EXPECT_EQ(t.state(), before) << installed.error().text;
      return;
    }
    EXPECT_EQ(DeployWorld::hash_of(t.world.library / ".spaces/ws-1/pdf"),
              kV2.manifest.content_hash);
    EXPECT_EQ(t.sql("SELECT content_hash FROM library_skills"), kV2.manifest.content_hash);
  });
}

TEST_F(CloudInstallTest, FaultSweepOverNewInstall) {
  testing::sweep_faults([](testing::FaultyFileOps& ops) {
    InstallWorld t;
    // The library starts without the skill, so after a failure even an empty folder left under
    // .spaces would show up in the comparison.
    const State before = t.state();
    auto installed = t.install(request(kV1), ops);
    if (!installed) {
      EXPECT_EQ(t.state(), before) << installed.error().text;
      return;
    }
    EXPECT_EQ(DeployWorld::hash_of(t.world.library / ".spaces/ws-1/PDF-Tools"),
              kV1.manifest.content_hash);
  });
}

}  // namespace
}  // namespace velmor::cloud
