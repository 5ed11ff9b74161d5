// The operation journal: rows opened "started"/pending, finished with the command's outcome, and
// the error texts a command answers when its journal row cannot be finished.
#include "db/operation_journal.h"

#include <gtest/gtest.h>

#include <regex>
#include <tuple>

#include "db/db_test_support.h"
#include "db/library_skill_rows.h"
#include "db/rows_fixture.h"

namespace velmor::db {
namespace {

using testing::is_engine_time;
using testing::rows;
using testing::scalar;

// The tests open journal rows, finish them through the functions under test and then compare two
// things: the answer handed back to the caller and the row left in library_operations. The fixture
// supplies one skill for the rows to refer to, and a trigger that makes updates fail on demand.
// Rows opened through the fixture are backdated to this fixed time, so a later write to updated_at
// can be seen without waiting for the clock to move.
constexpr std::string_view kOldTime = "2000-01-01 00:00:00";

// A result type for the resolution tests. finish_resolution_operation stores such a value as JSON
// in resolution_json when the operation succeeds.
struct Resolution {
  std::string action;
  std::optional<std::string> backup_path;
  // Pairs each JSON key with its member. The keys are written in this order, and `backup_path`
  // appears as "backupPath"; the stored text is compared literally below, so both matter.
  static constexpr auto json_fields() {
    return std::tuple{records::field("action", &Resolution::action),
                      records::field("backupPath", &Resolution::backup_path)};
  }
};

class OperationJournalTest : public testing::RowsTest {
 protected:
  // The base set-up comes first because the insert needs its database. The skill must exist
  // because the journal's library_skill_id is a foreign key.
  void SetUp() override {
    RowsTest::SetUp();
    add_skill_row("skill-a", "alpha");
  }

  std::string open(LibraryOperation operation) {
    auto id = begin_library_operation(db(), operation);
    // ASSERT_ macros work only in functions returning void, so a failure is reported with EXPECT_
    // and answered with an empty id.
    EXPECT_TRUE(id) << (id ? "" : id.error().text);
    if (!id) return {};
    // An old updated_at shows whether a later write set it again.
    EXPECT_TRUE(
        db().execute("UPDATE library_operations SET updated_at = ?2 WHERE id = ?1", *id, kOldTime));
    return *id;
  }

  std::string open_deploy() {
    return open({.operation_type = "library_deploy", .library_skill_id = "skill-a"});
  }

  // phase|status|last_error|resolution_json of the row.
  std::string outcome_of(const std::string& id) {
    auto found = rows(db(),
                      "SELECT phase, status, last_error, resolution_json "
                      "FROM library_operations WHERE id = '" +
                          id + "'");
    // Anything but exactly one match gives a text such as "rows: 0", which equals no expected
    // outcome and names the problem in the failure message.
    return found.size() == 1 ? found[0] : "rows: " + std::to_string(found.size());
  }

  std::string updated_at(const std::string& id) {
    return column("library_operations", "updated_at", "id", id);
  }

  // From here on an UPDATE that reaches a row is aborted and leaves it as it was, with 'journal is
  // locked' as the engine's message. Inserts still work, but open() also updates its row, so rows
  // must be opened before this call.
  void lock_journal() {
    ASSERT_TRUE(
        db().execute_batch("CREATE TRIGGER lock_journal BEFORE UPDATE ON library_operations "
                           "BEGIN SELECT RAISE(ABORT, 'journal is locked'); END;"));
  }
};

// The first four cases leave phase and status unset and still expect started|pending, so those are
// the defaults of LibraryOperation. The last case fills the struct by position: adding or moving a
// member there changes what it means.
TEST_F(OperationJournalTest, BeginWritesStartedPendingRowWithTheGivenColumns) {
  struct Case {
    std::string name;
    LibraryOperation operation;
    std::string want;  // operation_type .. snapshot_path
  } cases[] = {
      {"deploy",
       {.operation_type = "library_deploy", .library_skill_id = "skill-a"},
       "library_deploy|started|pending|skill-a|NULL|NULL|NULL|NULL|NULL"},
      {"mode switch",
       {.operation_type = "library_mode_switch",
        .library_skill_id = "skill-a",
        .source_path = "dep-1",
        .target_path = "symlink"},
       "library_mode_switch|started|pending|skill-a|dep-1|symlink|NULL|NULL|NULL"},
      {"ingest of no paths",
       {.operation_type = "library_ingest"},
       "library_ingest|started|pending|NULL|NULL|NULL|NULL|NULL|NULL"},
      {"cloud install",
       {.operation_type = "cloud_install", .source_path = "cloud-9", .source_hash = "hash-9"},
       "cloud_install|started|pending|NULL|cloud-9|NULL|hash-9|NULL|NULL"},
      {"every column",
       {"x", "started", OperationStatus::Pending, "skill-a", "s", "t", "sh", "th", "snap"},
       "x|started|pending|skill-a|s|t|sh|th|snap"},
  };
  // A random UUID in lowercase: the third group starts with the version digit 4, the fourth with
  // 8, 9, a or b for the variant.
  static const std::regex kUuid(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto id = begin_library_operation(db(), c.operation);
    ASSERT_TRUE(id) << id.error().text;
    EXPECT_TRUE(std::regex_match(*id, kUuid)) << *id;
    EXPECT_EQ(rows(db(),
                   "SELECT operation_type, phase, status, library_skill_id, source_path, "
                   "target_path, source_hash, target_hash, snapshot_path "
                   "FROM library_operations WHERE id = '" +
                       *id + "'"),
              std::vector<std::string>{c.want});
    // The columns that describe an outcome stay NULL until the operation is finished.
    EXPECT_EQ(rows(db(),
                   "SELECT conflict_reason, resolution_json, last_error "
                   "FROM library_operations WHERE id = '" +
                       *id + "'"),
              std::vector<std::string>{"NULL|NULL|NULL"});
    EXPECT_TRUE(is_engine_time(column("library_operations", "created_at", "id", *id)));
    EXPECT_TRUE(is_engine_time(updated_at(*id)));
  }
}

TEST_F(OperationJournalTest, UnknownLibrarySkillIsRefusedWithoutRow) {
  // The reference is checked by the database, and begin_library_operation passes on the engine's
  // text unchanged. The refused insert leaves nothing behind that would need finishing.
  auto id = begin_library_operation(
      db(), {.operation_type = "library_deploy", .library_skill_id = "no-such-skill"});
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM library_operations"), "0");
}

// A success takes its phase from the caller while the status is 'completed' either way. A failure
// ignores the given phase: the third case passes "completed" and still gets failed|failed, with
// the error text in last_error.
TEST_F(OperationJournalTest, FinishRecordsTheOutcomeAndPassesItOn) {
  struct Case {
    std::string name;
    Result<std::vector<std::string>> outcome;
    std::string success_phase;
    std::string want_row;
  } cases[] = {
      {"success", std::vector<std::string>{"a", "b"}, "completed", "completed|completed|NULL|NULL"},
      {"committed", std::vector<std::string>{}, "database_committed",
       "database_committed|completed|NULL|NULL"},
      {"failure", fail("目标是真实文件，拒绝操作", ErrorKind::AccessDenied), "completed",
       "failed|failed|目标是真实文件，拒绝操作|NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = open_deploy();

    auto answer = finish_library_operation(db(), id, c.outcome, c.success_phase);

    // Must stop the test on a mismatch, since the lines below read the value or the error of both
    // sides.
    ASSERT_EQ(answer.has_value(), c.outcome.has_value());
    if (answer) {
      EXPECT_EQ(*answer, *c.outcome);
    } else {
      EXPECT_EQ(answer.error().text, c.outcome.error().text);
      // The kind has to survive as well as the text, so that callers can still tell AccessDenied
      // from other errors.
      EXPECT_EQ(answer.error().kind, c.outcome.error().kind);
    }
    EXPECT_EQ(outcome_of(id), c.want_row);
    EXPECT_NE(updated_at(id), kOldTime);
    EXPECT_TRUE(is_engine_time(updated_at(id)));
  }
}

TEST_F(OperationJournalTest, UnwritableFinishTurnsTheAnswerIntoTheJournalError) {
  const std::string done_id = open_deploy();
  const std::string failed_id = open_deploy();
  lock_journal();

  // The work itself succeeded, yet the answer becomes an error, so the caller learns that the
  // record is missing. The text says first that the operation was completed, then why the record
  // failed.
  auto done = finish_library_operation(db(), done_id, Result<void>{}, "database_committed");
  // Here the original error leads and the journal's is appended after it, so the first cause is
  // not hidden. The success type plays no part: int here, void above.
  auto failed = finish_library_operation(db(), failed_id, Result<int>(fail("部署失败: 磁盘已满")),
                                         "completed");

  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text, "操作已完成，但无法写入操作记录: journal is locked");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "部署失败: 磁盘已满; 且失败操作记录写入失败: journal is locked");
  // Both rows are still as they were opened, which is how an unrecorded outcome looks in the
  // journal.
  EXPECT_EQ(outcome_of(done_id), "started|pending|NULL|NULL");
  EXPECT_EQ(outcome_of(failed_id), "started|pending|NULL|NULL");
}

TEST_F(OperationJournalTest, UpdateOfUnknownRowIsNoError) {
  const std::string id = open_deploy();
  const auto before = rows(db(), "SELECT * FROM library_operations");

  // An UPDATE that matches no row is a success in SQLite, and the function does not turn it into
  // an error. A caller with a wrong id gets no sign of it; the comparison below shows that no
  // other row was touched.
  ASSERT_TRUE(
      update_library_operation(db(), "no-such-row", "failed", OperationStatus::Failed, "x", "{}"));
  EXPECT_EQ(rows(db(), "SELECT * FROM library_operations"), before);
}

TEST_F(OperationJournalTest, DeletingTheSkillClearsItFromItsRows) {
  // Follows the order of a removal: the row is opened while the skill exists, the skill is
  // deleted, then the row is finished. Deleting clears the reference instead of failing or taking
  // the row along, and finishing still finds the row by its own id.
  const std::string id = open({.operation_type = "library_remove", .library_skill_id = "skill-a"});
  ASSERT_TRUE(delete_library_skill(db(), "skill-a"));

  ASSERT_TRUE(finish_library_operation(db(), id, Result<void>{}, "database_committed"));

  EXPECT_EQ(rows(db(), "SELECT library_skill_id, phase, status FROM library_operations"),
            std::vector<std::string>{"NULL|database_committed|completed"});
}

TEST_F(OperationJournalTest, MadeSkillIsAddedToTheRowAfterwards) {
  // An ingest has no skill to name when it starts, so the row is opened with the source path alone
  // and linked once the skill is there.
  const std::string id = open({.operation_type = "library_ingest", .source_path = "/src/alpha"});

  ASSERT_TRUE(set_library_operation_skill(db(), id, "skill-a"));
  EXPECT_EQ(column("library_operations", "library_skill_id", "id", id), "skill-a");
  EXPECT_NE(updated_at(id), kOldTime);

  // A refused link keeps the earlier one: the failed statement changes nothing, so 'skill-a' is
  // still recorded.
  auto unknown = set_library_operation_skill(db(), id, "no-such-skill");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(column("library_operations", "library_skill_id", "id", id), "skill-a");
}

TEST_F(OperationJournalTest, ResolutionStoresItsResultOrItsError) {
  const std::string done_id = open_deploy();
  const std::string failed_id = open_deploy();

  // Unlike finish_library_operation, no phase is passed: a success is recorded as
  // database_committed. The value is stored as compact JSON and also handed back; a failure leaves
  // resolution_json NULL and fills last_error.
  auto done = finish_resolution_operation(
      db(), done_id, Result<Resolution>(Resolution{"keep_both", "/t/.velmor-link-replaced-1"}));
  auto failed = finish_resolution_operation(db(), failed_id, Result<Resolution>(fail("处置失败")));

  ASSERT_TRUE(done);
  EXPECT_EQ(done->action, "keep_both");
  EXPECT_EQ(outcome_of(done_id), R"(database_committed|completed|NULL|{"action":"keep_both",)"
                                 R"("backupPath":"/t/.velmor-link-replaced-1"})");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "处置失败");
  EXPECT_EQ(outcome_of(failed_id), "failed|failed|处置失败|NULL");
}

TEST_F(OperationJournalTest, UnwritableResolutionFinish) {
  const std::string done_id = open_deploy();
  const std::string failed_id = open_deploy();
  lock_journal();

  // As with a library operation, a success that cannot be recorded turns into an error, here with
  // a text of its own for resolutions.
  auto done =
      finish_resolution_operation(db(), done_id, Result<Resolution>(Resolution{"use_library", {}}));
  auto failed = finish_resolution_operation(db(), failed_id, Result<Resolution>(fail("处置失败")));

  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().text, "处置已完成，但无法写入操作记录: journal is locked");
  // A failed resolution answers its own error even when its row cannot record it.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "处置失败");
}

}  // namespace
}  // namespace velmor::db
