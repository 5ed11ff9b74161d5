// The audit trail: one row per event with its metadata as compact JSON in ascending key order,
// and failures that never reach the caller's own result.
#include "db/audit_trail.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"
#include "db/transaction.h"

namespace velmor::db {
namespace {

using nlohmann::json;
using testing::is_engine_time;
using testing::rows;
using testing::scalar;

// Exercises two ways of writing an event: record_audit_event returns its result to the caller,
// while audit_library_skill fills in the fixed columns itself and reports a failure only in the
// log. The tests write events and read the rows back as text, so the stored JSON is compared
// character by character. For the failures, lock_audit() makes later inserts into the audit table
// fail while the other tables stay writable.
class AuditTrailTest : public testing::RowsTest {
 protected:
  // The newest row is found by rowid because created_at cannot tell apart events written within
  // the same second.
  std::string metadata_of_last() {
    return scalar(db(), "SELECT metadata_json FROM local_audit_events ORDER BY rowid DESC LIMIT 1");
  }

  // ABORT undoes just the failing statement and leaves an open transaction usable, which
  // FailedEventNeverFailsTheCallersWork relies on. The text given to RAISE becomes the engine's
  // error message.
  void lock_audit() {
    ASSERT_TRUE(
        db().execute_batch("CREATE TRIGGER lock_audit BEFORE INSERT ON local_audit_events "
                           "BEGIN SELECT RAISE(ABORT, 'audit is locked'); END;"));
  }
};

TEST_F(AuditTrailTest, MetadataOfEachOperationIsCompactWithKeysInAscendingOrder) {
  struct Case {
    std::string_view operation;
    json metadata;  // built in the callers' own order, not sorted
    // The exact stored text: no spaces, keys sorted, and an inner list of texts written as an
    // array, so {"y"} becomes ["y"] even with a single element.
    std::string want;
  } cases[] = {
      {audit_operations::kRegisterShared,
       {{"slug", "alpha"}, {"relPath", "alpha"}, {"path", "/lib/alpha"}, {"contentHash", "h1"}},
       R"({"contentHash":"h1","path":"/lib/alpha","relPath":"alpha","slug":"alpha"})"},
      {audit_operations::kAdoptForeignLink,
       {{"slug", "x"},
        {"mode", "Copy"},
        {"linkPath", "/a/x"},
        {"externalTarget", "/ext/x"},
        {"reused", false}},
       R"({"externalTarget":"/ext/x","linkPath":"/a/x","mode":"Copy","reused":false,"slug":"x"})"},
      {audit_operations::kAdoptLibraryLink,
       {{"slug", "x"}, {"newRecord", true}, {"linkPath", "/a/x"}},
       R"({"linkPath":"/a/x","newRecord":true,"slug":"x"})"},
      {audit_operations::kIngest,
       {{"slug", "x"}, {"ingestedPaths", {"/a/x", "/b/x"}}, {"frozenPaths", json::array()}},
       R"({"frozenPaths":[],"ingestedPaths":["/a/x","/b/x"],"slug":"x"})"},
      {audit_operations::kRelocateEntity,
       {{"to", ".spaces/w/x"}, {"relinked", 2}, {"from", "x"}},
       R"({"from":"x","relinked":2,"to":".spaces/w/x"})"},
      {audit_operations::kSpaceMigration,
       {{"moved", 3},
        {"relinked", 1},
        {"keptFlat", 0},
        {"linkBacksRemoved", 2},
        {"degraded", {"y"}}},
       R"({"degraded":["y"],"keptFlat":0,"linkBacksRemoved":2,"moved":3,"relinked":1})"},
      {audit_operations::kCloudLinkRecovered,
       {{"workspaceId", "w"},
        {"versionId", "v"},
        {"relPath", "x"},
        {"matchKind", "older"},
        {"cloudSkillId", "c"}},
       R"({"cloudSkillId":"c","matchKind":"older","relPath":"x","versionId":"v","workspaceId":"w"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    auto recorded = record_audit_event(db(), c.operation, "library_skill", "skill-1", "success",
                                       std::nullopt, c.metadata);
    ASSERT_TRUE(recorded) << recorded.error().text;
    // Only the newest row is read, so the rows of earlier cases can stay in the table.
    EXPECT_EQ(metadata_of_last(), c.want);
  }
}

TEST_F(AuditTrailTest, KeysOrderByBytesAndTextsKeepTheirCharacters) {
  // The keys sort by byte value: capitals (B, Z) come before "_", that before the small letters,
  // and "é" last, because its first UTF-8 byte is above all of ASCII. The value of "bad" ends in a
  // byte that is not valid UTF-8.
  const json metadata = {{"é", 1},
                         {"a", 2},
                         {"_", 3},
                         {"Z", 4},
                         {"B", 5},
                         {"path", "/项目/a\"b\\c\nd\x01"},
                         {"bad", std::string("x\xff")}};

  ASSERT_TRUE(record_audit_event(db(), "op", "library_skill", std::nullopt, "success", std::nullopt,
                                 metadata));

  // The invalid byte is stored as the replacement character (EF BF BD), so such a text does not
  // make the event fail. Quote, backslash, newline and the control byte 01 are escaped, while the
  // Chinese characters and "é" are kept as they are.
  EXPECT_EQ(metadata_of_last(),
            "{\"B\":5,\"Z\":4,\"_\":3,\"a\":2,\"bad\":\"x\xEF\xBF\xBD\","
            "\"path\":\"/项目/a\\\"b\\\\c\\nd\\u0001\",\"é\":1}");
}

TEST_F(AuditTrailTest, RowCarriesTheGivenColumnsAndEngineTime) {
  // An absent resource id and error code are stored as NULL, not as empty texts, and empty
  // metadata as {}. The second event gives both, so each column is seen in either state.
  ASSERT_TRUE(record_audit_event(db(), "library_space_migration", "library_skill", std::nullopt,
                                 "success", std::nullopt, json::object()));
  ASSERT_TRUE(record_audit_event(db(), "op", "other", "res-1", "failed", "E42", json::object()));

  EXPECT_EQ(rows(db(),
                 "SELECT operation, resource_type, resource_id, result, error_code, "
                 "metadata_json FROM local_audit_events ORDER BY rowid"),
            (std::vector<std::string>{"library_space_migration|library_skill|NULL|success|NULL|{}",
                                      "op|other|res-1|failed|E42|{}"}));
  // A random (version 4) UUID in lower case: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  static const std::regex kUuid(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const std::string& row : rows(db(), "SELECT id FROM local_audit_events")) {
    EXPECT_TRUE(std::regex_match(row, kUuid)) << row;
  }
  for (const std::string& row : rows(db(), "SELECT created_at FROM local_audit_events")) {
    EXPECT_TRUE(is_engine_time(row)) << row;
  }
}

TEST_F(AuditTrailTest, RefusedRowIsAnEngineErrorOfTheLayer) {
  lock_audit();
  auto recorded =
      record_audit_event(db(), "op", "library_skill", "s", "success", std::nullopt, json::object());
  ASSERT_FALSE(recorded);
  // The trigger's own text arrives with the prefix "sqlite error: " in front.
  EXPECT_EQ(recorded.error().text, "sqlite error: audit is locked");
}

TEST_F(AuditTrailTest, LibrarySkillEventWritesSuccessRow) {
  // The caller names just the operation, the skill and the metadata; the resource type, the result
  // "success" and the NULL error code in the row below come from the function.
  audit_library_skill(
      db(), audit_operations::kSnapshotPublish, "skill-9",
      {{"workspaceId", "w"}, {"sourceLibrarySkillId", "skill-1"}, {"relPath", "r"}});

  EXPECT_EQ(rows(db(),
                 "SELECT operation, resource_type, resource_id, result, error_code, "
                 "metadata_json FROM local_audit_events"),
            std::vector<std::string>{
                "library_snapshot_publish|library_skill|skill-9|success|NULL|"
                R"({"relPath":"r","sourceLibrarySkillId":"skill-1","workspaceId":"w"})"});
}

TEST_F(AuditTrailTest, FailedEventNeverFailsTheCallersWork) {
  lock_audit();
  // Has to exist before the event is written, as the log is the only place where its failure can
  // be seen.
  testing::LogRecorder log("velmor_lib::db");
  auto transaction = Transaction::begin(db());
  ASSERT_TRUE(transaction);
  // Stands for the caller's own work, open in the same transaction when the audit insert fails.
  ASSERT_TRUE(
      db().execute("INSERT INTO local_skill_scan_state (key, value) VALUES ('first_seen', '{}')"));

  audit_library_skill(db(), audit_operations::kIngest, "skill-1", {{"slug", "x"}});

  // The commit succeeds and keeps the caller's row, while the audit table stays empty: a failed
  // event neither rolls back nor blocks the transaction around it.
  ASSERT_TRUE(transaction->commit());
  EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM local_skill_scan_state"), "1");
  EXPECT_EQ(scalar(db(), "SELECT COUNT(*) FROM local_audit_events"), "0");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"audit event library_ingest not recorded: "
                                                     "sqlite error: audit is locked"});
}

}  // namespace
}  // namespace velmor::db
