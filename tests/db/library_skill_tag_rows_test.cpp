// Tag rows of library skills: slot order on replacement, and a failed replacement that keeps the
// old tags inside and outside a caller's transaction.
#include "db/library_skill_tag_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"
#include "db/transaction.h"

namespace velmor::db {
namespace {

using testing::rows;
using ::testing::StartsWith;

// Replaces tags on a database connection and compares the stored rows as text. SetUp gives skill-a
// and skill-b two tags each, so a test can see both the change and that the neighbour stayed as it
// was. Writes go through replace_library_skill_tags, while stored() reads the table by its own
// SQL, so the write tests do not depend on the library's read functions. Those are called in the
// last test, on rows inserted by hand. The transaction tests also check, before the caller ends
// its transaction, that it is still open.
class LibrarySkillTagRowsTest : public testing::RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    // The skill rows come first because a tag row for an unknown skill is refused by the foreign
    // key.
    add_skill_row("skill-a", "alpha");
    add_skill_row("skill-b", "beta");
    ASSERT_TRUE(replace_library_skill_tags(db(), "skill-a", kOldTags));
    ASSERT_TRUE(replace_library_skill_tags(db(), "skill-b", kOtherTags));
  }

  // "slug|slot" of the skill's stored rows, by slot.
  std::vector<std::string> stored(std::string_view skill) {
    // Slug and slot are joined into one text, so a row compares as a single string: education in
    // slot 1 reads "education|1".
    auto found = db().query_all(
        "SELECT tag_slug || '|' || slot FROM library_skill_tags WHERE library_skill_id = ?1 "
        "ORDER BY slot",
        [](const Row& row) { return row.text(0); }, skill);
    // A failed query becomes a one-element list, which makes the caller's comparison fail with the
    // engine's message in its output.
    if (!found) return {"error: " + found.error().text};
    return *found;
  }

  // Already in stored order: after SetUp the rows of skill-a are ai-agent|1 and tool-calling|2.
  const std::vector<std::string> kOldTags = {"ai-agent", "tool-calling"};
  const std::vector<std::string> kOtherTags = {"education", "exam-prep"};
  // Five tags the vocabulary knows: one more than the slots allow.
  const std::vector<std::string> kFiveKnown = {"development", "ai-agent", "bug-fix", "code-review",
                                               "git-assistant"};
};

TEST_F(LibrarySkillTagRowsTest, ReplacementStoresPrimariesFirstThenSecondariesInGivenOrder) {
  // Slots count the stored tags, not the positions in the input. With image-editing, design-media
  // and not-a-tag, the primary design-media takes slot 1, image-editing takes 2, and the unknown
  // slug is dropped without using a slot or causing an error.
  struct Case {
    std::string name;
    std::vector<std::string> tags;
    std::vector<std::string> want;
  } cases[] = {
      {"validated list, primary in the middle",
       {"code-review", "development", "bug-fix"},
       {"development|1", "code-review|2", "bug-fix|3"}},
      {"secondary, its primary, an unknown slug",
       {"image-editing", "design-media", "not-a-tag"},
       {"design-media|1", "image-editing|2"}},
      {"secondaries without a primary start at slot 1",
       {"bug-fix", "code-review"},
       {"bug-fix|1", "code-review|2"}},
      {"rules are not checked here: two primaries, a foreign secondary",
       {"image-editing", "development", "education"},
       {"development|1", "education|2", "image-editing|3"}},
      {"duplicates are kept", {"development", "development"}, {"development|1", "development|2"}},
      {"slugs in other case or with blanks are unknown", {"AI-Agent", "ai-agent ", ""}, {}},
      {"empty list deletes every tag", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the old tags back so that each case replaces a filled set. Without this the empty-list
    // case would start from the empty result of the case before it and would prove no deletion.
    ASSERT_TRUE(replace_library_skill_tags(db(), "skill-a", kOldTags));
    auto replaced = replace_library_skill_tags(db(), "skill-a", c.tags);
    ASSERT_TRUE(replaced) << replaced.error().text;
    EXPECT_EQ(stored("skill-a"), c.want);
    // The deletion must be limited to the named skill.
    EXPECT_EQ(stored("skill-b"), (std::vector<std::string>{"education|1", "exam-prep|2"}));
    // With no transaction open beforehand, the call must leave none open behind it.
    EXPECT_FALSE(db().in_transaction());
  }
}

TEST_F(LibrarySkillTagRowsTest, ReplacementLeavesTheSkillsUpdateTimeAlone) {
  // Replacing tags does not count as an edit of the skill row, so its timestamp text must be the
  // same before and after.
  const auto before = column("library_skills", "updated_at", "id", "skill-a");
  ASSERT_TRUE(replace_library_skill_tags(db(), "skill-a", std::vector<std::string>{"education"}));
  EXPECT_EQ(column("library_skills", "updated_at", "id", "skill-a"), before);
}

TEST_F(LibrarySkillTagRowsTest, AFailedReplacementKeepsTheOldTags) {
  struct Case {
    std::string name;
    std::string skill;
    std::vector<std::string> tags;
    // Compared as a prefix, because SQLite can append the constraint's name or expression to the
    // message.
    std::string want_prefix;
  } cases[] = {
      {"fifth known tag breaks the slot check", "skill-a", kFiveKnown, "CHECK constraint failed"},
      {"unknown skill", "nobody", {"ai-agent"}, "FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so the comparison after the failure covers just that one call.
    const auto before = all_rows();
    auto replaced = replace_library_skill_tags(db(), c.skill, c.tags);
    ASSERT_FALSE(replaced);
    EXPECT_THAT(replaced.error().text, StartsWith(c.want_prefix));
    EXPECT_EQ(all_rows(), before);
    EXPECT_FALSE(db().in_transaction());
  }
  EXPECT_EQ(stored("skill-a"), (std::vector<std::string>{"ai-agent|1", "tool-calling|2"}));
}

TEST_F(LibrarySkillTagRowsTest, AFailedReplacementInsideACallersTransactionKeepsTheCallersWork) {
  auto transaction = Transaction::begin(db());
  ASSERT_TRUE(transaction);
  Connection& in = transaction->connection();
  // Earlier work of the caller in the same transaction. If the failure below rolled back the whole
  // transaction, skill-b would return to education and exam-prep.
  ASSERT_TRUE(replace_library_skill_tags(in, "skill-b", std::vector<std::string>{"healthcare"}));
  auto replaced = replace_library_skill_tags(in, "skill-a", kFiveKnown);
  ASSERT_FALSE(replaced);
  EXPECT_THAT(replaced.error().text, StartsWith("CHECK constraint failed"));
  EXPECT_TRUE(db().in_transaction());
  // The old tags are back while the transaction is still open, so the failed call undoes its own
  // changes and does not leave that to the caller.
  EXPECT_EQ(stored("skill-a"), (std::vector<std::string>{"ai-agent|1", "tool-calling|2"}));
  ASSERT_TRUE(transaction->commit());

  EXPECT_EQ(stored("skill-a"), (std::vector<std::string>{"ai-agent|1", "tool-calling|2"}));
  EXPECT_EQ(stored("skill-b"), std::vector<std::string>{"healthcare|1"});
}

TEST_F(LibrarySkillTagRowsTest, ASuccessfulReplacementInsideATransactionFollowsTheCaller) {
  {
    auto transaction = Transaction::begin(db());
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(replace_library_skill_tags(transaction->connection(), "skill-a",
                                           std::vector<std::string>{"education"}));
    EXPECT_TRUE(db().in_transaction());
    // db() sees the uncommitted row because the transaction runs on that same connection.
    EXPECT_EQ(stored("skill-a"), std::vector<std::string>{"education|1"});
  }  // rolled back by the caller
  EXPECT_EQ(stored("skill-a"), (std::vector<std::string>{"ai-agent|1", "tool-calling|2"}));
}

TEST_F(LibrarySkillTagRowsTest, ReadsFollowSlotsNotInsertionOrder) {
  // Inserted in slot order 3, 1, 2, so a read without ordering by slot could return another
  // sequence.
  ASSERT_TRUE(db().execute_batch(
      "DELETE FROM library_skill_tags WHERE library_skill_id = 'skill-a';"
      "INSERT INTO library_skill_tags (library_skill_id, tag_slug, slot) VALUES "
      "('skill-a', 'third', 3), ('skill-a', 'first', 1), ('skill-a', 'second', 2);"));
  auto tags = tags_of_library_skill(db(), "skill-a");
  ASSERT_TRUE(tags) << tags.error().text;
  EXPECT_EQ(*tags, (std::vector<std::string>{"first", "second", "third"}));

  // A skill without rows gives an empty list, not an error.
  auto none = tags_of_library_skill(db(), "nobody");
  ASSERT_TRUE(none) << none.error().text;
  EXPECT_TRUE(none->empty());

  auto grouped = tags_by_library_skill(db());
  ASSERT_TRUE(grouped) << grouped.error().text;
  // Copied into a std::map so that the comparison needs no particular order of skills from the
  // returned container.
  const std::map<std::string, std::vector<std::string>> got(grouped->begin(), grouped->end());
  const std::map<std::string, std::vector<std::string>> want{
      {"skill-a", {"first", "second", "third"}}, {"skill-b", {"education", "exam-prep"}}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace velmor::db
