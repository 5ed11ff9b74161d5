// Setting display metadata on a library skill row: what is stored, what a blank or absent value
// keeps, and that a refused value writes nothing at all.
#include "library/display_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/library_skill_rows.h"
#include "db/rows_fixture.h"

namespace velmor::library {
namespace {

// Applies display metadata changes to skill rows and reads the stored columns and tags back with
// separate queries. SetUp() adds two skills: s1 takes the changes, while s2 shows that a write
// stays on one row. Changes meant to succeed go through set(); tests that expect a failure call
// set_display_metadata() directly to read its error text. overrides() and tag_slots() flatten what
// is stored into strings, so one comparison covers several columns or rows.
class DisplayMetadataTest : public db::testing::RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    add_skill_row("s1", ".spaces/ws/demo");
    add_skill_row("s2", "other");
  }
  // Joins name, description and version with bars. A column without a value shows as the word
  // NULL, so an untouched skill reads "NULL|NULL|NULL".
  std::string overrides(const std::string& id) {
    return column("library_skills", "display_name", "id", id) + "|" +
           column("library_skills", "display_description", "id", id) + "|" +
           column("library_skills", "display_version", "id", id);
  }
  // Gives each tag as "slug|slot". Ordering by slot keeps the result independent of the order in
  // which the rows were inserted.
  std::vector<std::string> tag_slots(const std::string& id) {
    return db::testing::rows(db(),
                             "SELECT tag_slug, slot FROM library_skill_tags WHERE "
                             "library_skill_id = '" +
                                 id + "' ORDER BY slot");
  }
  // A failed assertion here leaves only this helper, so the calling test still runs its remaining
  // checks.
  void set(const DisplayMetadataChange& change, const std::string& id = "s1") {
    auto done = set_display_metadata(db(), id, change);
    ASSERT_TRUE(done) << done.error().text;
  }
};

TEST_F(DisplayMetadataTest, StoresCheckedValuesAndTheRecordShowsThem) {
  // Both rows start from an old time, so a refreshed updated_at is visible even when the test
  // finishes within the same second, and s2 can be seen to keep its own.
  ASSERT_TRUE(db().execute("UPDATE library_skills SET updated_at = '2000-01-01 00:00:00'"));
  set({" My Skill ", "\u3000Does things.\n", "v2.0.1",
       std::vector<std::string>{"code-review", "development", "bug-fix"}});
  EXPECT_EQ(overrides("s1"), "My Skill|Does things.|2.0.1");
  // The list was passed with "code-review" first, yet "development" takes slot 1: the top category
  // leads and the other two keep their passed order.
  EXPECT_EQ(tag_slots("s1"),
            (std::vector<std::string>{"development|1", "code-review|2", "bug-fix|3"}));
  EXPECT_TRUE(db::testing::is_engine_time(column("library_skills", "updated_at", "id", "s1")));
  EXPECT_NE(column("library_skills", "updated_at", "id", "s1"), "2000-01-01 00:00:00");
  EXPECT_EQ(column("library_skills", "updated_at", "id", "s2"), "2000-01-01 00:00:00");

  auto record = db::library_skill_by_id(db(), "s1");
  // The outer check is for a query that worked, the inner one for a row that was found.
  ASSERT_TRUE(record && *record);
  EXPECT_EQ((*record)->title, "My Skill");
  EXPECT_EQ((*record)->description, "Does things.");
  EXPECT_EQ((*record)->version, "2.0.1");
  EXPECT_EQ((*record)->tags, (std::vector<std::string>{"development", "code-review", "bug-fix"}));
  EXPECT_EQ(overrides("s2"), "NULL|NULL|NULL");
}

TEST_F(DisplayMetadataTest, AbsentOrBlankValuesKeepWhatIsStored) {
  set({"Name", "Text", "1.0.0", std::vector<std::string>{"education", "exam-prep"}});
  // A tag list of nullopt means keep, and " v " counts as blank because nothing is left once the
  // blanks and the v are gone.
  const DisplayMetadataChange keeping[] = {
      {},
      {"  ", "\t", " v ", std::nullopt},
      {"", "", "", std::nullopt},
  };
  for (const DisplayMetadataChange& change : keeping) {
    set(change);
    EXPECT_EQ(overrides("s1"), "Name|Text|1.0.0");
    EXPECT_EQ(tag_slots("s1"), (std::vector<std::string>{"education|1", "exam-prep|2"}));
  }
  set({std::nullopt, "New text", std::nullopt, std::nullopt});
  EXPECT_EQ(overrides("s1"), "Name|New text|1.0.0");
}

// A list that is present but empty replaces the stored tags with none, unlike an absent list,
// which keeps them.
TEST_F(DisplayMetadataTest, AnEmptyTagListRemovesEveryTag) {
  set({std::nullopt, std::nullopt, std::nullopt, std::vector<std::string>{"education"}});
  set({std::nullopt, std::nullopt, std::nullopt, std::vector<std::string>{}});
  EXPECT_TRUE(tag_slots("s1").empty());
}

TEST_F(DisplayMetadataTest, ARefusedValueChangesNothing) {
  set({"Name", "Text", "1.0.0", std::vector<std::string>{"education"}});
  // Both texts are one character over their limits of 120 and 2000.
  const std::string long_name(121, 'n');
  const std::string long_text(2001, 'd');
  // Each change also holds at least one valid value that differs from the stored one, so a partial
  // write would show up. Rows with two bad values settle the order of the checks: name,
  // description, version, then tags.
  struct Case {
    const char* name;
    DisplayMetadataChange change;
    std::string want;
  } cases[] = {
      {"name too long",
       {long_name, "ok", "2.0.0", std::vector<std::string>{"ai-agent"}},
       "显示名称最长 120 个字符"},
      {"description too long",
       {"ok", long_text, "2.0.0", std::nullopt},
       "技能简介最长 2000 个字符"},
      {"bad version",
       {"ok", "ok", "2.0", std::vector<std::string>{}},
       "版本号格式错误，请使用 semver 格式（如 1.0.0）：2.0"},
      {"name checked before version",
       {long_name, "ok", "2.0", std::nullopt},
       "显示名称最长 120 个字符"},
      {"description checked before version",
       {"ok", long_text, "x", std::nullopt},
       "技能简介最长 2000 个字符"},
      {"version checked before tags",
       {"ok", "ok", "x", std::vector<std::string>{"nope"}},
       "版本号格式错误，请使用 semver 格式（如 1.0.0）：x"},
      {"bad tags",
       {"ok", "ok", "2.0.0", std::vector<std::string>{"bug-fix"}},
       "选择二级标签前必须先选择其一级分类"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = all_rows();
    auto refused = set_display_metadata(db(), "s1", c.change);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, c.want);
    EXPECT_EQ(all_rows(), before);
  }
}

// An override update that matches no row is not an error, so set() succeeds here. Tags need a new
// row that refers to the skill, and that is where the unknown id is noticed.
TEST_F(DisplayMetadataTest, AnUnknownSkillChangesNoRowAndItsTagsFailOnTheForeignKey) {
  const auto before = all_rows();
  set({"Name", std::nullopt, std::nullopt, std::nullopt}, "nobody");
  EXPECT_EQ(all_rows(), before);
  auto tagged = set_display_metadata(
      db(), "nobody",
      {std::nullopt, std::nullopt, std::nullopt, std::vector<std::string>{"education"}});
  ASSERT_FALSE(tagged);
  EXPECT_EQ(tagged.error().text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(all_rows(), before);
}

// The overrides and the tags are not written as one unit: a caller that sees this error must
// expect the new name to be stored already. The tags themselves are replaced wholly or not at all,
// so "education" is still in slot 1.
TEST_F(DisplayMetadataTest, WhenTheTagWriteFailsTheOverridesStaySet) {
  set({std::nullopt, std::nullopt, std::nullopt, std::vector<std::string>{"education"}});
  // A temporary trigger exists only on this connection, and its RAISE message becomes the error
  // text checked below.
  ASSERT_TRUE(
      db().execute("CREATE TEMP TRIGGER no_tags BEFORE INSERT ON library_skill_tags "
                   "BEGIN SELECT RAISE(ABORT, 'tags refused'); END"));
  auto failed = set_display_metadata(
      db(), "s1", {"Name", std::nullopt, std::nullopt, std::vector<std::string>{"ai-agent"}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "tags refused");
  EXPECT_EQ(overrides("s1"), "Name|NULL|NULL");
  EXPECT_EQ(tag_slots("s1"), std::vector<std::string>{"education|1"});
}

}  // namespace
}  // namespace velmor::library
