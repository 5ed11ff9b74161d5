// The start-up sequence through the headless host: a first start, recovery of backups left by
// interrupted removals and uninstalls, and damaged folders that must not stop start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "base/path_text.h"
#include "db/db.h"
#include "db/deployment_rows.h"
#include "db/library_skill_rows.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::TempHome;

// 36 characters long. The tests put it between the backup kind and the slug, as in
// ".velmor-uninstall-<id>-kept".
constexpr std::string_view kId = "0123456789abcdef0123456789abcdef0123";

// Replaces a file that is already there. The stream is a temporary and closes at the end of the
// statement, so the text is written out before the next step runs.
void touch(const stdfs::path& file, const std::string& text = "x") {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class AppSetupTest : public ::testing::Test {
 protected:
  // The detection sees no programs: PATH names an empty folder.
  std::map<std::string, std::string> environment() const {
    auto env = home.environment();
    env["PATH"] = (home.root() / "no-programs").string();
    return env;
  }
  // Starts the host, checks that it answers, and lets it end.
  void start_and_stop() {
    HeadlessProcess host(environment());
    EXPECT_EQ(host.call("main_window_ready")["ok"], nullptr) << host.stderr_text();
    // Waits for the host to end with exit code 0, so the tests look at the folders and the
    // database after it has finished with them.
    EXPECT_EQ(host.finish(), 0);
  }
  // Opens the same database the host uses. The tests call it between two host runs, after a first
  // start has created the file.
  db::Connection open_db() {
    auto connection = db::open_database(home.app_data());
    EXPECT_TRUE(connection.has_value());
    return std::move(*connection);
  }
  // The id is "skill-" plus the slug, which a deployment row can name, and the slug doubles as the
  // folder name under the library root.
  void add_skill(db::Connection& db, const std::string& slug) {
    records::LibrarySkillRecord skill;
    skill.id = "skill-" + slug;
    skill.slug = slug;
    skill.rel_path = slug;
    skill.title = slug;
    skill.content_hash = "hash";
    skill.manifest_json = "{}";
    skill.created_at = skill.updated_at = "2024-05-01T08:30:00+00:00";
    ASSERT_TRUE(db::insert_library_skill(db, skill).has_value());
  }

  TempHome home;
  stdfs::path root = home.home() / ".agents" / "skills";
  stdfs::path backups = home.home() / ".agents" / ".velmor-backups";
  stdfs::path agent_skills = home.home() / ".claude" / "skills";
};

TEST_F(AppSetupTest, FirstStartCreatesItsFoldersAndDatabase) {
  start_and_stop();
  EXPECT_TRUE(stdfs::is_regular_file(home.app_data() / "velmor.db"));
  EXPECT_TRUE(stdfs::is_directory(home.app_data() / "system-assets"));
  EXPECT_TRUE(stdfs::is_directory(root));
}

TEST_F(AppSetupTest, RecoversRemovalBackupsByWhatTheDatabaseStillKnows) {
  // The first start creates the database so that rows can be added to it. The recovery under test
  // happens in the second start, once the backups have been laid out.
  start_and_stop();
  {
    // The inner block ends the connection's life before the host starts again on the same
    // database.
    auto db = open_db();
    // "orphan" is left out on purpose: its backup has no row and must be removed, while these
    // three have one and differ in what stands at their place.
    for (const char* slug : {"demo", "busy", "dangling"}) add_skill(db, slug);
  }
  const std::string prefix = ".velmor-library-remove-" + std::string(kId) + "-";
  touch(backups / (prefix + "demo") / "SKILL.md", "demo");  // row, place free: goes back
  touch(backups / (prefix + "orphan") / "SKILL.md");        // no row: removed
  touch(backups / (prefix + "busy") / "SKILL.md");          // place taken by a folder
  touch(root / "busy" / "SKILL.md", "current");
  touch(backups / (prefix + "dangling") / "SKILL.md");  // place taken by a broken link
  // A link whose target is missing looks absent to stdfs::exists, which follows links, yet its
  // name is taken. The backup must therefore stay, and the link must not be replaced.
  stdfs::create_directory_symlink(home.root() / "nowhere", root / "dangling");
  // The name stops after the id, so there is no slug that says where the folder belongs, and it
  // must be left alone.
  const stdfs::path too_short = backups / (".velmor-library-remove-" + std::string(kId));
  touch(too_short / "SKILL.md");
  // An uninstall backup lying in the library's backup folder is of the wrong kind for that place
  // and must stay untouched.
  const stdfs::path other_kind = backups / (".velmor-uninstall-" + std::string(kId) + "-demo2");
  touch(other_kind / "SKILL.md");

  start_and_stop();
  EXPECT_FALSE(stdfs::exists(backups / (prefix + "demo")));
  std::ifstream restored(root / "demo" / "SKILL.md");
  // Reading the text shows that the backup's own content came back, not merely a folder with the
  // right name.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(restored), {}), "demo");
  EXPECT_FALSE(stdfs::exists(backups / (prefix + "orphan")));
  EXPECT_TRUE(stdfs::exists(backups / (prefix + "busy")));
  EXPECT_TRUE(stdfs::exists(backups / (prefix + "dangling")));
  // is_symlink looks at the link itself, so it is true although the target does not exist.
  EXPECT_TRUE(stdfs::is_symlink(root / "dangling"));
  EXPECT_TRUE(stdfs::exists(too_short));
  EXPECT_TRUE(stdfs::exists(other_kind));
}

TEST_F(AppSetupTest, RecoversUninstallBackupsInAgentSkillFolders) {
  stdfs::create_directories(agent_skills);
  start_and_stop();
  {
    auto db = open_db();
    // The skill goes in first because the deployment below refers to it by the id "skill-kept".
    add_skill(db, "kept");
    records::DeploymentRecord deployment;
    deployment.id = "dep-kept";
    deployment.library_skill_id = "skill-kept";
    // The instance id is the tool's id, a colon and the path of its home folder, so it must name
    // the same .claude folder that holds `agent_skills`.
    deployment.agent_instance_id = "claude-code:" + path_text(home.home() / ".claude");
    deployment.scope = records::DeploymentScope::AgentGlobal;
    // The place the backup goes back to. Its last component matches the slug at the end of the
    // backup's name.
    deployment.target_path = path_text(agent_skills / "kept");
    deployment.tool_type = "claude-code";
    deployment.deployed_hash = "hash";
    deployment.last_checked_at = deployment.created_at = deployment.updated_at =
        "2024-05-01T08:30:00+00:00";
    ASSERT_TRUE(db::insert_deployment(db, deployment).has_value());
  }
  const std::string prefix = ".velmor-uninstall-" + std::string(kId) + "-";
  touch(agent_skills / (prefix + "kept") / "SKILL.md", "kept");  // row: goes back
  touch(agent_skills / (prefix + "gone") / "SKILL.md");          // no row: removed
  // The mirror of the case in the test before: a library removal backup inside an agent's folder
  // is not this recovery's kind and stays.
  const stdfs::path removal_kind =
      agent_skills / (".velmor-library-remove-" + std::string(kId) + "-x");
  touch(removal_kind / "SKILL.md");

  start_and_stop();
  EXPECT_TRUE(stdfs::is_regular_file(agent_skills / "kept" / "SKILL.md"));
  // The backup is moved and not copied, so its old name must be gone once "kept" is back.
  EXPECT_FALSE(stdfs::exists(agent_skills / (prefix + "kept")));
  EXPECT_FALSE(stdfs::exists(agent_skills / (prefix + "gone")));
  EXPECT_TRUE(stdfs::exists(removal_kind));
}

TEST_F(AppSetupTest, DamagedFoldersNeverStopStartUp) {
  // The library root has to come first. Each start creates it as a folder when it is free, and
  // after that touch could no longer put a plain file at that path.
  struct Case {
    const char* name;
    stdfs::path file;  // a plain file where the program expects a folder
  } cases[] = {
      {"library root is a file", root},
      {"backups folder is a file", backups},
      {"agent skill folder is a file", agent_skills},
      {"staging folder is a file", home.home() / ".agents" / ".velmor-staging"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    touch(c.file, "keep me");
    // The start must succeed in full, with an answer and exit code 0, although one folder cannot
    // be used.
    start_and_stop();
    std::ifstream kept(c.file);
    // The file in the way must keep its text: start-up may neither overwrite it nor clear it away
    // to make room for a folder.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    // Frees the path again, so that each case has a single damaged folder.
    stdfs::remove(c.file);
  }
}

TEST_F(AppSetupTest, TenConcurrentTaskCommandsAllAnswer) {
  HeadlessProcess host(environment());
  std::vector<int> ids;
  // The ten commands go out before any answer is read, so they can be under way together.
  for (int i = 0; i < 10; ++i) ids.push_back(host.send("get_skill_scan_state"));
  for (int id : ids) {
    // Answers are awaited by id, so the host may finish the commands in any order. The check asks
    // for an "ok" entry and leaves its content open.
    const json answer = host.wait_answer(id);
    EXPECT_TRUE(answer.contains("ok")) << answer.dump();
  }
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
