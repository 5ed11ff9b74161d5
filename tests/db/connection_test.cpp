// The database wrapper: bound parameters, strict reads, the engine's own error texts and the
// no-rows, column-type and parameter-count errors of the engine layer.
#include "db/connection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::rows;
using testing::scalar;

// Runs the connection wrapper against a real SQLite file, with a new table t for each test. SetUp
// creates t through execute_batch, and the tests then write with execute or a prepared statement
// and read back through mapping lambdas, so writing and reading check one another. Expected errors
// are compared as whole texts, which pins the wording as well as the failure. home_ is declared
// before connection_, so on destruction the connection closes while the folder object still
// exists.
class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        connection_.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, note "
                                  "TEXT, n INTEGER, b BLOB);"));
  }
  velmor::testing::TempHome home_;
  Connection connection_ = testing::open_scratch(home_.root() / "scratch.db");
};

TEST_F(ConnectionTest, BoundValuesRoundTripAndAbsentOptionalsBindNull) {
  // The explicit length keeps all three bytes. Built from the literal alone, the string would end
  // at the NUL and hold just "a".
  const std::string with_nul("a\0b", 3);
  const std::vector<std::uint8_t> bytes = {0, 1, 255};
  struct Case {
    const char* name;
    std::optional<std::string> note;
    std::optional<std::int64_t> n;
    std::optional<Blob> b;
  } cases[] = {
      {"all absent", std::nullopt, std::nullopt, std::nullopt},
      {"empty values are not null", std::string(), 0, Blob{}},
      {"embedded NUL and extremes", with_nul, std::numeric_limits<std::int64_t>::min(), bytes},
      {"quotes are data, not SQL", std::string("x'); DROP TABLE t; --"),
       std::numeric_limits<std::int64_t>::max(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case inserts the same name, "row", and name is UNIQUE, so the row of the previous case
    // has to go first.
    ASSERT_TRUE(connection_.execute("DELETE FROM t"));
    auto inserted = connection_.execute("INSERT INTO t (name, note, n, b) VALUES (?1, ?2, ?3, ?4)",
                                        "row", c.note, c.n, c.b);
    ASSERT_TRUE(inserted) << inserted.error().text;
    EXPECT_EQ(*inserted, 1);
    auto read = connection_.query_row(
        "SELECT note, n, b, typeof(note), typeof(b) FROM t WHERE name = ?1",
        [](const Row& row)
            -> Result<std::tuple<std::optional<std::string>, std::optional<std::int64_t>,
                                 std::optional<Blob>, std::string, std::string>> {
          // Two layers come back here: the outer result says whether the read worked, the inner
          // optional whether the column was NULL. The check below therefore rejects failed reads
          // and lets NULL through as an absent value.
          auto note = row.optional_text(0);
          auto n = row.optional_integer(1);
          auto b = row.optional_blob(2);
          if (!note || !n || !b) return fail(std::string("read failed"));
          // typeof() yields a text even for NULL, so columns 3 and 4 can be dereferenced without a
          // check.
          return std::tuple{*note, *n, *b, *row.text(3), *row.text(4)};
        },
        "row");
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(std::get<0>(*read), c.note);
    EXPECT_EQ(std::get<1>(*read), c.n);
    EXPECT_EQ(std::get<2>(*read), c.b);
    // typeof tells an empty value from NULL. An empty string must be stored as "text" and an empty
    // Blob as "blob"; SQLite itself turns a blob bound from a null pointer into NULL, so the empty
    // case needs care in the binding code.
    EXPECT_EQ(std::get<3>(*read), c.note ? "text" : "null");
    EXPECT_EQ(std::get<4>(*read), c.b ? "blob" : "null");
  }
  // The note holding a DROP TABLE was bound as data, so the table must still be there after the
  // loop.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM sqlite_master WHERE name = 't'"), "1");
}

TEST_F(ConnectionTest, EngineErrorsKeepTheEngineText) {
  // This first "dup" is what makes the constraint case below fail, and it is the one row left at
  // the end.
  ASSERT_TRUE(connection_.execute("INSERT INTO t (name) VALUES (?1)", "dup"));
  struct Case {
    const char* name;
    // The statements run while the array is being initialised, from top to bottom, and the loop
    // merely inspects their stored outcomes.
    Result<std::int64_t> outcome;
    const char* text;
  } cases[] = {
      {"constraint", connection_.execute("INSERT INTO t (name) VALUES (?1)", "dup"),
       "UNIQUE constraint failed: t.name"},
      {"syntax", connection_.execute("SELEC 1"), "near \"SELEC\": syntax error"},
      {"missing table", connection_.execute("DELETE FROM nope"), "no such table: nope"},
      {"too few values", connection_.execute("INSERT INTO t (name, note) VALUES (?1, ?2)", "x"),
       "Wrong number of parameters passed to query. Got 1, needed 2"},
      {"too many values", connection_.execute("DELETE FROM t WHERE name = ?1", "x", "y"),
       "Wrong number of parameters passed to query. Got 2, needed 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.outcome.has_value());
    // A wrong number of values is an error in both directions. One value for ?1 and ?2 gives "Got
    // 1, needed 2"; the second placeholder is not quietly left NULL.
    EXPECT_EQ(c.outcome.error().text, c.text);
  }
  // Nothing was written by the failed statements.
  EXPECT_EQ(rows(connection_, "SELECT name FROM t"), std::vector<std::string>{"dup"});
}

TEST_F(ConnectionTest, MissingRowIsTheNoRowsErrorOnlyWhereARowIsRequired) {
  auto text = [](const Row& row) { return row.text(0); };
  // The table is empty, so id 42 matches nothing and the mapping lambda has no row to work on.
  auto required = connection_.query_row("SELECT name FROM t WHERE id = ?1", text, 42);
  ASSERT_FALSE(required.has_value());
  EXPECT_EQ(required.error().text, "Query returned no rows");
  EXPECT_EQ(required.error().kind, ErrorKind::NotFound);

  // Here a missing row is a success: the outer result holds a value, and the optional inside it is
  // empty.
  auto optional = connection_.query_optional("SELECT name FROM t WHERE id = ?1", text, 42);
  ASSERT_TRUE(optional.has_value());
  EXPECT_FALSE(optional->has_value());
  auto all = connection_.query_all("SELECT name FROM t", text);
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(all->empty());
}

TEST_F(ConnectionTest, ReadsAreStrictAboutColumnTypes) {
  // One row supplies a text, a NULL and an integer, enough to provoke each type mismatch below.
  ASSERT_TRUE(connection_.execute("INSERT INTO t (name, note, n) VALUES ('a', NULL, 7)"));
  struct Case {
    const char* name;
    const char* sql;
    // A plain function pointer is enough because the lambdas capture nothing.
    Result<std::string> (*read)(const Row&);
    const char* error;
  } cases[] = {
      {"null as required text", "SELECT note FROM t", [](const Row& r) { return r.text(0); },
       "Invalid column type Null at index: 0, name: note"},
      {"integer as text", "SELECT n FROM t", [](const Row& r) { return r.text(0); },
       "Invalid column type Integer at index: 0, name: n"},
      {"text as integer", "SELECT name FROM t",
       [](const Row& r) -> Result<std::string> {
         auto v = r.integer(0);
         // The error is passed on unchanged, so the text compared below is the one the integer
         // read produced.
         if (!v) return fail(v.error());
         return std::to_string(*v);
       },
       "Invalid column type Text at index: 0, name: name"},
      {"text as blob", "SELECT name AS label FROM t",
       [](const Row& r) -> Result<std::string> {
         // optional_blob accepts NULL in place of a blob, but a text value is still refused.
         auto v = r.optional_blob(0);
         if (!v) return fail(v.error());
         return std::string("blob");
       },
       "Invalid column type Text at index: 0, name: label"},
      {"past the last column", "SELECT name FROM t", [](const Row& r) { return r.text(3); },
       "Invalid column type Null at index: 3, name: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name in the error is that of the result column, so an alias shows up as "label" rather
    // than "name". An index past the last column is reported as type Null with an empty name.
    auto read = connection_.query_row(c.sql, c.read);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().text, c.error);
  }
  // conversion_error adds the stored type and the index to the caller's message. The result type
  // is spelled out because the lambda returns nothing but a failure.
  auto converted = connection_.query_row("SELECT name FROM t", [](const Row& row) -> Result<int> {
    return fail(row.conversion_error(0, "未知图标来源: a"));
  });
  ASSERT_FALSE(converted.has_value());
  EXPECT_EQ(converted.error().text, "Conversion error from type Text at index: 0, 未知图标来源: a");
}

TEST_F(ConnectionTest, QueryAllStopsAtTheFirstRowThatFailsToMap) {
  ASSERT_TRUE(connection_.execute_batch(
      "INSERT INTO t (name, note) VALUES ('a', 'x'), ('b', NULL), ('c', 'z');"));
  // In name order the notes are 'x', NULL, 'z'. The first row maps, the second fails as required
  // text, and the whole call returns that error instead of a partial list.
  auto all = connection_.query_all("SELECT note FROM t ORDER BY name",
                                   [](const Row& row) { return row.text(0); });
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().text, "Invalid column type Null at index: 0, name: note");
}

TEST_F(ConnectionTest, BatchRunsInOrderAndStopsAtTheFirstFailure) {
  // The second 'one' breaks the UNIQUE rule, so 'three' is not reached. No transaction surrounds
  // the batch, which is why the first 'one' stays stored.
  auto batch = connection_.execute_batch(
      "INSERT INTO t (name) VALUES ('one');\n"
      "SELECT * FROM t;  -- rows of a batch are passed over\n"
      "INSERT INTO t (name) VALUES ('one');\n"
      "INSERT INTO t (name) VALUES ('three');\n"
      "-- a trailing comment\n");
  ASSERT_FALSE(batch.has_value());
  EXPECT_EQ(batch.error().text, "UNIQUE constraint failed: t.name");
  EXPECT_EQ(rows(connection_, "SELECT name FROM t"), std::vector<std::string>{"one"});
  // A batch without any statement in it succeeds.
  EXPECT_TRUE(connection_.execute_batch("  -- only a comment\n"));
  // A UTF-8 byte order mark ahead of the first statement must not make the batch fail.
  EXPECT_TRUE(
      connection_.execute_batch("\xEF\xBB\xBF"
                                "INSERT INTO t (name) VALUES ('bom');"));
  // The two rows are 'one' from the stopped batch and 'bom'.
  EXPECT_EQ(scalar(connection_, "SELECT count(*) FROM t"), "2");
}

TEST_F(ConnectionTest, ResetStatementRunsAgainWithFreshBindings) {
  auto statement = connection_.prepare("INSERT INTO t (name, note) VALUES (?1, ?2)");
  ASSERT_TRUE(statement);
  ASSERT_TRUE(statement->bind_all("first", std::optional<std::string>("note")));
  ASSERT_TRUE(statement->execute());
  // SQLite's own reset keeps the bound values, so the wrapper's reset has to clear them too for
  // the next run to start with NULLs.
  statement->reset();
  // Only ?1 is bound again: the cleared ?2 must be NULL, not the earlier note.
  ASSERT_TRUE(statement->bind(1, "second"));
  ASSERT_TRUE(statement->execute());
  statement->reset();
  // bind_all also takes a bare nullopt as NULL. The repeated name makes this run fail, showing
  // that a reused statement still reports engine errors.
  ASSERT_TRUE(statement->bind_all("first", std::nullopt));
  auto duplicate = statement->execute();
  ASSERT_FALSE(duplicate.has_value());
  EXPECT_EQ(duplicate.error().text, "UNIQUE constraint failed: t.name");
  // The ids follow insertion order, and the refused third run has added no row.
  EXPECT_EQ(rows(connection_, "SELECT name, ifnull(note, 'NULL') FROM t ORDER BY id"),
            (std::vector<std::string>{"first|note", "second|NULL"}));
}

TEST_F(ConnectionTest, ReportsTransactionStateAndChangedRows) {
  EXPECT_FALSE(connection_.in_transaction());
  // A deferred transaction takes no lock yet, but SQLite leaves autocommit mode at once, so the
  // state changes before any write.
  ASSERT_TRUE(connection_.execute_batch("BEGIN DEFERRED"));
  EXPECT_TRUE(connection_.in_transaction());
  ASSERT_TRUE(connection_.execute_batch("INSERT INTO t (name) VALUES ('a'), ('b'), ('c');"));
  EXPECT_EQ(connection_.changes(), 3);
  // Of 'a', 'b' and 'c' the condition leaves out 'a', so two rows change.
  auto updated = connection_.execute("UPDATE t SET note = ?1 WHERE name <> ?2", "n", "a");
  ASSERT_TRUE(updated);
  EXPECT_EQ(*updated, 2);
  ASSERT_TRUE(connection_.execute_batch("ROLLBACK"));
  EXPECT_FALSE(connection_.in_transaction());
  EXPECT_FALSE(connection_.read_only());
}

TEST(ConnectionOpenTest, FailsWithTheEngineTextWhenTheFolderIsMissing) {
  velmor::testing::TempHome home;
  // SQLite creates a missing file but not a missing folder, and the last check shows that open
  // does not create the folder either.
  auto connection = Connection::open(home.root() / "no-such-folder" / "x.db");
  ASSERT_FALSE(connection.has_value());
  EXPECT_EQ(connection.error().text, "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(home.root() / "no-such-folder"));
}

}  // namespace
}  // namespace velmor::db
