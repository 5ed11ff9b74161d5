// Staged icon reads: exact lookups by digest, bytes returned as stored, and no row is no error.
#include "db/staged_icon_rows.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::db {
namespace {

using testing::oracle_sha256;

// Checks the lookup of staged icon bytes by digest. The stage helper computes the key with the
// test support's own SHA-256, inserts the bytes with plain SQL and returns the key, which the
// tests pass to the reader as it is or altered. The results have two layers: an error for a failed
// read, and an empty optional when no row matches.
class StagedIconRowsTest : public testing::RowsTest {
 protected:
  std::string stage(const Blob& bytes) {
    const std::string hash =
        oracle_sha256(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Staging the same bytes twice keeps the first row, since equal bytes give an equal hash.
    auto staged = db().execute(
        "INSERT OR IGNORE INTO skill_icon_staging (hash, bytes) VALUES (?1, ?2)", hash, bytes);
    EXPECT_TRUE(staged) << (staged ? "" : staged.error().text);
    return hash;
  }
};

TEST_F(StagedIconRowsTest, ReadsBytesStagedUnderTheirDigest) {
  struct Case {
    std::string name;
    Blob bytes;
  } cases[] = {
      {"png header", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}},
      {"zero bytes inside", {0, 0, 1, 0, 255}},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hash = stage(c.bytes);
    auto read = read_staged_icon_bytes(db(), hash);
    ASSERT_TRUE(read) << read.error().text;
    // The empty case matters here: a stored blob of length zero has to come back as a present,
    // empty value, not as a missing row.
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ(**read, c.bytes);
  }
}

TEST_F(StagedIconRowsTest, UnknownOrDifferentlySpelledDigestGivesNothing) {
  const std::string hash = stage({1, 2, 3});
  std::string upper = hash;
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& key : {std::string(64, '0'), upper, "local:" + hash, std::string()}) {
    SCOPED_TRACE(key);
    auto read = read_staged_icon_bytes(db(), key);
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_FALSE(read->has_value());
  }
}

TEST_F(StagedIconRowsTest, StoredTextInsteadOfBytesIsTheColumnTypeError) {
  // SQLite keeps the text as text in this column, so the row is found and the failure comes from
  // reading its type.
  ASSERT_TRUE(db().execute(
      "INSERT INTO skill_icon_staging (hash, bytes) VALUES ('texthash', 'not bytes')"));

  auto read = read_staged_icon_bytes(db(), "texthash");

  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text, "Invalid column type Text at index: 0, name: bytes");
}

}  // namespace
}  // namespace velmor::db
