// Scan state rows: reading whatever is stored without ever failing on its contents, and writing
// both rows together or not at all.
#include "db/scan_state_rows.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"
#include "db/transaction.h"

namespace velmor::db {
namespace {

using testing::rows;

// Checks how the scan state, a map of first-seen times and a list of paths, travels to and from
// two key/value rows. The store helper puts raw text into a row behind the writer's back, read
// goes through the function under test, and stored_rows shows the exact text in the table. Tests
// combine them to check each direction separately, then make a write fail to see that neither row
// changed.
class ScanStateRowsTest : public testing::RowsTest {
 protected:
  void store(std::string_view key, std::string_view value) {
    // The upsert lets a test store the same key repeatedly, which the table of cases below depends
    // on.
    auto stored = db().execute(
        "INSERT INTO local_skill_scan_state (key, value) VALUES (?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        key, value);
    ASSERT_TRUE(stored) << stored.error().text;
  }

  records::SkillScanState read() {
    auto state = read_skill_scan_state(db());
    EXPECT_TRUE(state) << (state ? "" : state.error().text);
    // After a failed read the test goes on with an empty state, so its later comparisons still run
    // instead of dereferencing an error.
    return state ? *state : records::SkillScanState{};
  }

  std::vector<std::string> stored_rows() {
    // Sorting by key puts first_seen before last_scan_paths, the order the expected vectors use.
    return rows(db(), "SELECT key, value FROM local_skill_scan_state ORDER BY key");
  }
};

TEST_F(ScanStateRowsTest, NothingStoredReadsEmpty) {
  const records::SkillScanState state = read();
  EXPECT_TRUE(state.first_seen.empty());
  EXPECT_TRUE(state.last_scan_paths.empty());
}

TEST_F(ScanStateRowsTest, WrittenStateIsStoredCompactAndReadsBack) {
  // The map is ordered by bytes, so the stored object lists the path ending in a "q" first, then
  // b, then the non-ASCII path. The values cover a large, a negative and a zero time, and the
  // quotes have to be escaped in the JSON.
  const std::map<std::string, std::int64_t> first_seen = {
      {"/home/u/.claude/skills/b", 1714550000123},
      {"/home/u/.claude/skills/a \"q\"", -5},
      {"/项目/技能", 0}};
  const std::vector<std::string> paths = {"/home/u/.claude/skills/b", "/项目/技能"};

  ASSERT_TRUE(write_skill_scan_state(db(), first_seen, paths));

  EXPECT_EQ(stored_rows(), (std::vector<std::string>{
                               R"(first_seen|{"/home/u/.claude/skills/a \"q\"":-5,)"
                               R"("/home/u/.claude/skills/b":1714550000123,"/项目/技能":0})",
                               R"(last_scan_paths|["/home/u/.claude/skills/b","/项目/技能"])"}));
  const records::SkillScanState state = read();
  EXPECT_EQ(state.first_seen, first_seen);
  EXPECT_EQ(state.last_scan_paths, paths);
}

TEST_F(ScanStateRowsTest, WritingAgainReplacesBothRows) {
  ASSERT_TRUE(write_skill_scan_state(db(), {{"/a", 1}}, {"/a"}));
  // Empty members are stored as {} and [] in place of the old values; the rows themselves stay.
  ASSERT_TRUE(write_skill_scan_state(db(), {}, {}));

  EXPECT_EQ(stored_rows(), (std::vector<std::string>{"first_seen|{}", "last_scan_paths|[]"}));
}

TEST_F(ScanStateRowsTest, UnreadableStoredValuesReadAsEmptyMembers) {
  // Each member is judged on its own: a bad one reads as empty while its neighbour keeps its
  // value. One bad element empties the whole member, so ["/a",2] does not yield "/a". The time
  // 9223372036854775808 is one more than a signed 64-bit integer can hold.
  struct Case {
    std::string name;
    std::string first_seen;
    std::string last_scan_paths;
    std::map<std::string, std::int64_t> want_first_seen;
    std::vector<std::string> want_paths;
  } cases[] = {
      {"first seen is an array", "[]", R"(["/a","/b"])", {}, {"/a", "/b"}},
      {"last paths is an object", R"({"/a":1})", R"({"/a":1})", {{"/a", 1}}, {}},
      {"not JSON", "{", "[\"/a\"", {}, {}},
      {"trailing text", R"({"/a":1} x)", R"(["/a"] [])", {}, {}},
      {"fraction for a time", R"({"/a":1.5})", R"(["/a"])", {}, {"/a"}},
      {"time beyond 64 bits", R"({"/a":9223372036854775808})", "[]", {}, {}},
      {"number in the path list", R"({"/a":-1})", R"(["/a",2])", {{"/a", -1}}, {}},
      {"null values", "null", "null", {}, {}},
      {"blanks around values", " {\"/a\" : 3}\n", "\t[ \"/b\" ]\r\n", {{"/a", 3}}, {"/b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys are overwritten in each round, so no value of an earlier case is left to be read.
    store("first_seen", c.first_seen);
    store("last_scan_paths", c.last_scan_paths);
    const records::SkillScanState state = read();
    EXPECT_EQ(state.first_seen, c.want_first_seen);
    EXPECT_EQ(state.last_scan_paths, c.want_paths);
  }
}

TEST_F(ScanStateRowsTest, OtherKeysAreIgnored) {
  // With no first_seen row present, a reader matching keys by prefix would wrongly pick up "/x"
  // here.
  store("first_seen_v2", R"({"/x":1})");
  store("last_scan_paths", R"(["/only"])");

  const records::SkillScanState state = read();
  EXPECT_TRUE(state.first_seen.empty());
  EXPECT_EQ(state.last_scan_paths, std::vector<std::string>{"/only"});
}

TEST_F(ScanStateRowsTest, FailedSecondRowLeavesBothRowsAsTheyWere) {
  ASSERT_TRUE(write_skill_scan_state(db(), {{"/old", 1}}, {"/old"}));
  const auto before = stored_rows();
  // The trigger is created after the first write and refuses only the paths row, so the first_seen
  // row alone could still be written.
  ASSERT_TRUE(db().execute_batch(
      "CREATE TRIGGER refuse_paths BEFORE INSERT ON local_skill_scan_state "
      "WHEN NEW.key = 'last_scan_paths' BEGIN SELECT RAISE(ABORT, 'paths refused'); END;"));

  auto written = write_skill_scan_state(db(), {{"/new", 2}}, {"/new"});

  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "paths refused");
  // The old map {"/old":1} has to be back too, which shows that the two rows are written as one
  // unit.
  EXPECT_EQ(stored_rows(), before);
  EXPECT_FALSE(db().in_transaction());
}

TEST_F(ScanStateRowsTest, WriteInsideCallersTransactionFailsWithoutWriting) {
  auto outer = Transaction::begin(db());
  ASSERT_TRUE(outer);

  auto written = write_skill_scan_state(db(), {{"/a", 1}}, {"/a"});

  ASSERT_FALSE(written);
  // This reads on the connection that holds the outer transaction, so even an uncommitted row
  // would be seen.
  EXPECT_TRUE(stored_rows().empty());
}

}  // namespace
}  // namespace velmor::db
