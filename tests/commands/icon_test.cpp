// The icon commands through the headless host: staged pictures, the template list and pictures
// from a local download host, and custom icons of library skills (set, cleared, and taken from a
// cloud listing).
#include <gtest/gtest.h>

#include <optional>

#include "db/db.h"
#include "db/db_test_support.h"
#include "library/icon_pack.h"
#include "support/asset_test_host.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::AssetReply;
using testing::AssetTestHost;
using testing::HeadlessProcess;
using testing::TempHome;

// Going through unsigned char keeps bytes above 127 as 128 to 255; a signed char would turn them
// into negative numbers, which are no byte values.
json bytes_of(const std::string& text) {
  json array = json::array();
  for (unsigned char c : text) array.push_back(c);
  return array;
}

// The host is started by the first host() call and pointed at the local picture server, so a test
// can seed rows with sql() beforehand. Database access takes turns: sql() opens a connection of
// its own and closes it on return, and tests call finish() on the host before they look at the
// rows. `server` is declared before `process`, so the host goes away first.
class IconCommandsTest : public ::testing::Test {
 protected:
  // Starts the host once the test has laid out what it needs.
  HeadlessProcess& host() {
    // Later calls reuse the same process, even one that has finished; a test that wants a new host
    // has to reset `process` first.
    if (!process) {
      auto environment = home.environment();
      environment["VELMOR_DOWNLOAD_BASE"] = server.base();
      process.emplace(environment);
    }
    return *process;
  }
  // Runs `sql` on velmor.db while no host has it open.
  std::vector<std::string> sql(const std::string& statement) {
    // sql() may run before any host has, when the folder does not exist yet. On an existing folder
    // this does nothing.
    stdfs::create_directories(home.app_data());
    auto connection = db::open_database(home.app_data());
    EXPECT_TRUE(connection) << connection.error().text;
    return db::testing::rows(*connection, statement);
  }

  TempHome home;
  AssetTestHost server;
  std::optional<HeadlessProcess> process;
};

TEST_F(IconCommandsTest, StagedPicturesAreStoredOncePerContent) {
  std::string picture(256 * 1024, '\0');  // a quarter megabyte that is no picture at all
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i % 251);
  // The expected reference is worked out by the test's own SHA-256 helper: "local:" and 64 hex
  // digits, 70 characters in all.
  const std::string reference = "local:" + db::testing::oracle_sha256(picture);

  EXPECT_EQ(host().call("save_staged_skill_icon", {{"bytes", bytes_of(picture)}})["ok"], reference);
  // The same bytes again must give the same reference. The row count at the end shows that no
  // second copy was stored.
  EXPECT_EQ(host().call("save_staged_skill_icon", {{"bytes", bytes_of(picture)}})["ok"], reference);
  EXPECT_EQ(host().call("read_staged_skill_icon", {{"reference", reference}})["ok"],
            bytes_of(picture));

  std::string upper = reference;
  // Starts at 6 to leave the "local:" prefix alone. The upper-case reference is well formed but
  // matches nothing, so it gets the "does not exist" text, while a wrong prefix or a digest one
  // digit short (69 characters) gets the "illegal reference" text.
  for (size_t i = 6; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  const std::string blob = "blob:" + reference.substr(6);
  struct Case {
    const char* command;
    json args;
    std::string err;
  } const cases[] = {
      {"save_staged_skill_icon", {{"bytes", json::array()}}, "图标字节为空"},
      {"save_staged_skill_icon",
       {{"bytes", {1, 256}}},
       "invalid args `bytes` for command `save_staged_skill_icon`: invalid value: integer `256`, "
       "expected u8"},
      {"save_staged_skill_icon",
       {{"bytes", "AQID"}},
       "invalid args `bytes` for command `save_staged_skill_icon`: invalid type: string \"AQID\", "
       "expected a sequence"},
      {"read_staged_skill_icon", {{"reference", upper}}, "暂存图标不存在: " + upper},
      {"read_staged_skill_icon", {{"reference", blob}}, "非法的暂存图标引用: " + blob},
      {"read_staged_skill_icon", {{"reference", "Icon 01"}}, "非法的暂存图标引用: Icon 01"},
      {"read_staged_skill_icon",
       {{"reference", reference.substr(0, 69)}},
       "非法的暂存图标引用: " + reference.substr(0, 69)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump().substr(0, 80));
    json answer = host().call(c.command, c.args);
    // The id changes with each call. Without it the whole object can be compared, which also shows
    // that nothing stands beside "err".
    answer.erase("id");
    EXPECT_EQ(answer, json({{"err", c.err}}));
  }
  EXPECT_EQ(host().finish(), 0);
  // One row after two saves and all the refused calls: neither the repeat nor a refusal added
  // anything.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM skill_icon_staging"), std::vector<std::string>{"1"});
}

TEST_F(IconCommandsTest, TemplatesAreListedAndTheirPicturesComeFromTheHostOnce) {
  const json list = host().call("list_skill_icon_templates")["ok"];
  ASSERT_EQ(list.size(), 33u);
  EXPECT_EQ(list[0],
            json({{"key", "Icon 01"},
                  {"blobRef", "blob:" + std::string(library::skill_icon_templates()[0].digest)}}));
  EXPECT_EQ(list[32]["key"], "Icon 33");

  const json picture = bytes_of(AssetTestHost::picture("Icon 12"));
  EXPECT_EQ(host().call("get_skill_icon_template_bytes", {{"key", "Icon 12"}})["ok"], picture);
  EXPECT_EQ(host().call("get_skill_icon_template_bytes", {{"key", "Icon 12"}})["ok"], picture);
  // Two requests but one hit on the server, so the second picture came from the cache.
  EXPECT_EQ(server.hits("Icon 12"), 1);

  const stdfs::path cached = home.app_data() / "system-assets" /
                             std::string(library::find_icon_template("Icon 12")->digest);
  ASSERT_TRUE(stdfs::is_regular_file(cached));
  // Removing the file, while its cache row stays, must lead to a new download and not an error.
  // The two calls below add one hit between them, so the file was also put back.
  stdfs::remove(cached);
  EXPECT_EQ(host().call("get_skill_icon_template_bytes", {{"key", "Icon 12"}})["ok"], picture);
  EXPECT_EQ(host().call("get_skill_icon_template_bytes", {{"key", "Icon 12"}})["ok"], picture);
  EXPECT_EQ(server.hits("Icon 12"), 2);

  server.set("Icon 13", AssetReply{404, "missing"});
  EXPECT_EQ(host().call("get_skill_icon_template_bytes", {{"key", "Icon 13"}})["err"],
            "下载系统资产失败: HTTP 404 Not Found");
  // Template keys are matched by exact case: "Icon 01" is in the list, "icon 01" is unknown.
  EXPECT_EQ(host().call("get_skill_icon_template_bytes", {{"key", "icon 01"}})["err"],
            "未知图标模板: icon 01");
  EXPECT_EQ(host().finish(), 0);
  // Icon 12 was downloaded twice and still has one row, and the failed download of Icon 13 left
  // none.
  EXPECT_EQ(sql("SELECT asset_key FROM system_asset_cache"), std::vector<std::string>{"Icon 12"});
}

TEST_F(IconCommandsTest, CustomIconsAreSetClearedAndTakenFromTheCloudOnlyWhenLinked) {
  // Both inserts come before the first host() call, as sql() needs the database to itself. The
  // skill starts with an author icon, so a change of icon_source to "custom" can be seen.
  sql("INSERT INTO library_skills (id, slug, rel_path, title, icon, icon_source, content_hash, "
      "manifest_json) VALUES ('s1', 'pdf', 'pdf', 'PDF', 'author.png', 'author', 'h', '{}')");
  sql("INSERT INTO library_skill_attributions (library_skill_id, owner_user_id, cloud_skill_id, "
      "workspace_id, workspace_type, base_version, base_hash, latest_cloud_version, "
      "latest_cloud_hash) VALUES ('s1', 'alice', 'cloud-1', 'w1', 'personal', 'v1', 'h', 'v1', "
      "'h')");
  const std::string blob = "blob:" + std::string(64, 'a');
  // Gives the row as one text with the columns joined by "|" and an SQL null written as NULL.
  const auto icon_columns = [&] {
    return sql("SELECT icon, icon_blob_ref, icon_source FROM library_skills WHERE id = 's1'");
  };

  EXPECT_EQ(
      host().call("set_library_skill_icon_record",
                  {{"librarySkillId", "s1"}, {"icon", "Icon 04"}, {"iconBlobRef", blob}})["ok"],
      nullptr);
  // A null iconBlobRef is accepted and clears the reference set by the call before, which is why
  // the row ends as Icon 05 with NULL. A null icon, tried next, is an argument error.
  EXPECT_EQ(
      host().call("set_library_skill_icon_record",
                  {{"librarySkillId", "s1"}, {"icon", "Icon 05"}, {"iconBlobRef", nullptr}})["ok"],
      nullptr);
  EXPECT_EQ(host().call("set_library_skill_icon_record",
                        {{"librarySkillId", "s1"}, {"icon", nullptr}})["err"],
            "invalid args `icon` for command `set_library_skill_icon_record`: invalid type: null, "
            "expected a string");
  // An unknown skill id is no error: the call answers ok and changes no row.
  EXPECT_EQ(host().call("set_library_skill_icon_record",
                        {{"librarySkillId", "nobody"}, {"icon", "x"}})["ok"],
            nullptr);
  EXPECT_EQ(host().finish(), 0);
  EXPECT_EQ(icon_columns(), std::vector<std::string>{"Icon 05|NULL|custom"});

  // The finished host still sits in the optional, and host() would hand it out again. Clearing it
  // makes the next call start a new process.
  process.reset();
  const json unlinked = {{"ownerUserId", "bob"}, {"cloudSkillId", "cloud-1"}, {"icon", "Icon 06"}};
  const json linked = {{"ownerUserId", "alice"},
                       {"cloudSkillId", "cloud-1"},
                       {"icon", "Icon 07"},
                       {"iconBlobRef", blob}};
  // The cloud skill id matches but the owner does not. The link needs both, and without one the
  // answer is a plain false, not an error.
  EXPECT_EQ(host().call("apply_cloud_skill_icon_to_library", unlinked)["ok"], false);
  EXPECT_EQ(host().call("apply_cloud_skill_icon_to_library", linked)["ok"], true);
  EXPECT_EQ(host().call("apply_cloud_skill_icon_to_library",
                        {{"ownerUserId", "alice"}, {"cloudSkillId", "cloud-1"}})["err"],
            "invalid args `icon` for command `apply_cloud_skill_icon_to_library`: command "
            "apply_cloud_skill_icon_to_library missing required key icon");
  EXPECT_EQ(host().finish(), 0);
  // The blob reference that was NULL after the first half is filled again, so the cloud icon
  // replaces both columns together.
  EXPECT_EQ(icon_columns(), std::vector<std::string>{"Icon 07|" + blob + "|custom"});
  // The listing was never synced before, so it now counts as synced with the new icon.
  EXPECT_EQ(sql("SELECT listing_hash IS NOT NULL FROM library_skill_attributions"),
            std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace velmor
