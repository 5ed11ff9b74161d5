// The library row refresh: what is taken from a changed folder and what a user's choices keep,
// no write at all for an unchanged or unreadable folder, and the refused rel path.
#include "library_store/row_refresh.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/library_skill_rows.h"
#include "deploy/deploy_world.h"
#include "records/enum_text.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using testing::DeployWorld;
using testing::set_mtime;
using testing::write_file;

// Changes a skill folder or its library_skills row, runs refresh_library_skill_row, and compares
// both the stored row and the returned record with what is expected. RowWorld supplies the skill
// s1 in the folder demo, with column values that its SKILL.md does not contain, so a cleared value
// can be told from a kept one. The record passed in is read after the setup and before the
// refresh. stored() reads the columns back through this query, whose last column is 1 when the
// row's content hash equals the bound one.
constexpr const char* kColumns =
    "SELECT title, description, version, icon, icon_blob_ref, icon_source, display_name, "
    "display_description, CAST(content_hash = ?1 AS TEXT) FROM library_skills WHERE id = 's1'";

struct RowWorld {
  // The front matter has only a name, so description, version and icon exist in the row alone. A
  // refresh that forgets to clear them leaves 'old text', '0.1' or 'blob:aa' behind.
  RowWorld() {
    w.add_skill("s1", "demo", "---\nname: Old\n---\n");
    EXPECT_TRUE(w.db().execute(
        "UPDATE library_skills SET title = 'Old', description = 'old text', version = '0.1', "
        "icon = 'blob:aa', icon_blob_ref = 'blob:aa', icon_source = 'author' WHERE id = 's1'"));
  }
  records::LibrarySkillRecord record() {
    auto skill = db::library_skill_by_id(w.db(), "s1");
    EXPECT_TRUE(skill && *skill);
    return **skill;
  }
  // The modification time is pinned, so it does not depend on when the test runs.
  void write_skill_md(const std::string& text) {
    write_file(folder / "SKILL.md", text);
    set_mtime(folder / "SKILL.md", 1'700'000'001, 0);
  }
  // Joins the row's columns with "|" in the order of kColumns, writing NULL for a null, so one
  // string compares the whole row. A failed query is recorded as a test failure and gives "".
  std::string stored(const std::string& hash) {
    auto found = w.db().query_row(
        kColumns,
        [](const db::Row& r) -> Result<std::string> {
          std::string line;
          // The bound must match the number of columns in kColumns; a column added there is not
          // compared until this changes too.
          for (int i = 0; i < 9; ++i) {
            auto text = r.optional_text(i);
            if (!text) return fail(text.error());
            line += (i ? "|" : "") + text->value_or("NULL");
          }
          return line;
        },
        hash);
    EXPECT_TRUE(found) << found.error().text;
    return found ? *found : "";
  }

  DeployWorld w;
  // Initialised from w, so it has to stay declared after it.
  stdfs::path folder = w.skill_folder("demo");
};

TEST(RowRefreshTest, AChangedFolderRewritesWhatComesFromItAndKeepsTheUsersChoices) {
  struct Case {
    const char* name;
    // Written without a WHERE clause, because the loop appends the one for s1.
    const char* before;                   // SQL run on the row first; "" for none
    std::optional<std::string> skill_md;  // none: SKILL.md deleted (another file changes)
    std::string
        stored;  // title|description|version|icon|blob|source|display name|display desc|hash
    // The returned record is listed apart from the row because the two can differ: with
    // display_description 'mine' the row keeps 'mine', while the record's description is the
    // folder's text.
    std::string title, description, version, icon, icon_source;  // returned ("" for null)
  } const cases[] = {
      {"full front matter", "",
       "---\nname: New\ndescription: new text\nversion: 2.0\nicon: blob:bb\n---\n",
       "New|new text|2.0|blob:bb|NULL|author|NULL|NULL|1", "New", "new text", "2.0", "blob:bb",
       "author"},
      {"no name: the display name stays the title",
       "UPDATE library_skills SET display_name = 'Shown'", "---\ndescription: d\n---\n",
       "Shown|d|NULL|NULL|NULL|NULL|Shown|NULL|1", "Shown", "d", "", "", ""},
      {"an empty name keeps the title", "", "---\nname:\n---\nbody",
       "Old|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1", "Old", "", "", "", ""},
      {"display description stays stored, the folder's is returned",
       "UPDATE library_skills SET display_description = 'mine'",
       "---\ndescription: folder's\n---\n", "Old|folder's|NULL|NULL|NULL|NULL|NULL|mine|1", "Old",
       "folder's", "", "", ""},
      {"a custom icon stays",
       "UPDATE library_skills SET icon = 'Icon 03', icon_blob_ref = 'blob:cc', icon_source = "
       "'custom'",
       "---\nicon: blob:bb\n---\n", "Old|NULL|NULL|Icon 03|blob:cc|custom|NULL|NULL|1", "Old", "",
       "", "Icon 03", "custom"},
      {"SKILL.md gone", "", std::nullopt, "Old|NULL|NULL|NULL|NULL|NULL|NULL|NULL|1", "Old", "", "",
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowWorld r;
    if (*c.before) {
      ASSERT_TRUE(r.w.db().execute(std::string(c.before) + " WHERE id = 's1'"));
    }
    if (c.skill_md) {
      r.write_skill_md(*c.skill_md);
    } else {
      stdfs::remove(r.folder / "SKILL.md");
      write_file(r.folder / "notes.md", "another file");
    }
    // Read after the SQL above, so it holds the user's choices, but before the refresh, so its
    // title and description are still the old ones.
    const records::LibrarySkillRecord before = r.record();
    // Built separately from the same folder, this gives the hash and JSON that the refresh has to
    // arrive at by itself.
    auto manifest = skill::build_skill_manifest(r.folder);
    ASSERT_TRUE(manifest);

    auto refreshed = refresh_library_skill_row(r.w.db(), r.w.library, before);

    ASSERT_TRUE(refreshed) << refreshed.error().text;
    // In the first case the icon goes from blob:aa to blob:bb while icon_blob_ref becomes NULL.
    // With icon_source 'custom', all three icon columns stay, although the front matter offers
    // blob:bb.
    EXPECT_EQ(r.stored(manifest->content_hash), c.stored);
    EXPECT_EQ(db::testing::scalar(r.w.db(), "SELECT manifest_json FROM library_skills"),
              records::serialize_skill_manifest(*manifest));
    EXPECT_EQ(refreshed->title, c.title);
    EXPECT_EQ(refreshed->description.value_or(""), c.description);
    EXPECT_EQ(refreshed->version.value_or(""), c.version);
    EXPECT_EQ(refreshed->icon.value_or(""), c.icon);
    EXPECT_EQ(
        refreshed->icon_source ? std::string(records::enum_text(*refreshed->icon_source)) : "",
        c.icon_source);
    EXPECT_EQ(refreshed->content_hash, manifest->content_hash);
    EXPECT_EQ(refreshed->manifest_json, records::serialize_skill_manifest(*manifest));
    // What does not come from the folder is passed on as it was.
    EXPECT_EQ(refreshed->display_name, before.display_name);
    EXPECT_EQ(refreshed->display_description, before.display_description);
    // The record keeps the earlier timestamp even though the row was rewritten.
    EXPECT_EQ(refreshed->updated_at, before.updated_at);
  }
}

TEST(RowRefreshTest, AnUnchangedOrUnreadableFolderWritesNothing) {
  for (const char* state : {"unchanged", "vanished", "a file"}) {
    SCOPED_TRACE(state);
    RowWorld r;
    // Both other states need the folder gone; "a file" then puts a plain file at the same path.
    if (std::string_view(state) != "unchanged") stdfs::remove_all(r.folder);
    if (std::string_view(state) == "a file") write_file(r.folder, "not a folder");
    // Taken after the folder was changed, so a difference at the end can only come from the
    // refresh.
    const auto rows = r.w.rows();
    const records::LibrarySkillRecord before = r.record();
    auto refreshed = refresh_library_skill_row(r.w.db(), r.w.library, before);
    ASSERT_TRUE(refreshed) << refreshed.error().text;
    // A folder that cannot be read is no error here: the call succeeds and hands back the record
    // it was given.
    EXPECT_EQ(*refreshed, before);
    EXPECT_EQ(r.w.rows(), rows);
  }
}

TEST(RowRefreshTest, ARefusedRelPathFails) {
  RowWorld r;
  records::LibrarySkillRecord record = r.record();
  // Only the record in memory is altered; the row still points to demo. The path is refused for
  // its ".." part.
  record.rel_path = "a/../b";
  auto refreshed = refresh_library_skill_row(r.w.db(), r.w.library, record);
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error().text, "非法 rel_path: a/../b");
}

TEST(RowRefreshTest, TheIconWriteFailingKeepsTheContentWrite) {
  RowWorld r;
  r.write_skill_md("---\nname: New\nicon: blob:bb\n---\n");
  // Only statements that update the icon column fail, so the write of title and content before it
  // still goes through.
  r.w.fail_statements("UPDATE OF icon ON library_skills");
  auto refreshed = refresh_library_skill_row(r.w.db(), r.w.library, r.record());
  ASSERT_FALSE(refreshed);
  EXPECT_NE(refreshed.error().text.find("injected failure"), std::string::npos);
  // New comes from the content write and blob:aa from RowWorld's setup. The two writes are not
  // undone together, so a caller that gets an error may still find a changed row.
  EXPECT_EQ(db::testing::scalar(r.w.db(), "SELECT title || '|' || icon FROM library_skills"),
            "New|blob:aa");
}

}  // namespace
}  // namespace velmor::library_store
