// Staged icons: references "local:" + digest, their parsing, one row per content, and reads that
// compare the digest exactly.
#include "library/staged_icons.h"

#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::library {
namespace {

using db::testing::oracle_sha256;

std::string as_text(const db::Blob& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(StagedIconRefTest, ParsesLocalReferencesOfSixtyFourHexDigits) {
  const std::string lower(64, 'a');
  // 22 digits in both cases plus 42 nines make 64. The parser must hand them back unchanged, so
  // upper case is accepted and not folded to lower case.
  const std::string mixed = "0123456789abcdefABCDEF" + std::string(42, '9');
  for (const std::string& digits : {lower, mixed}) {
    auto hash = parse_staged_icon_ref("local:" + digits);
    ASSERT_TRUE(hash) << hash.error().text;
    EXPECT_EQ(*hash, digits);
  }
}

TEST(StagedIconRefTest, RefusesAnythingElseNamingTheWholeText) {
  const std::string digits(64, '0');
  // Several texts have the right total length of 70 bytes, so a length check alone cannot refuse
  // them: "blob:" is one byte shorter but gets an extra digit, the space in "local: " replaces a
  // digit, and "é" fills the last two places because it takes two bytes in UTF-8.
  for (const std::string& text :
       {"local:" + digits.substr(1), "local:" + digits + "0", "blob:" + digits + "0",
        "LOCAL:" + digits, "local:" + digits.substr(1) + "g", "local: " + digits.substr(1),
        std::string("Icon 01"), std::string("local:"), std::string(),
        "local:" + digits.substr(2) + "é"}) {
    SCOPED_TRACE(text);
    auto hash = parse_staged_icon_ref(text);
    ASSERT_FALSE(hash);
    EXPECT_EQ(hash.error().text, "非法的暂存图标引用: " + text);
  }
}

TEST(StagedIconRefTest, ReferenceIsTheLowerCaseDigestOfTheBytes) {
  // The zero byte in the middle would cut the input short if it were handled as a C string, and
  // the digest would then differ.
  const db::Blob bytes = {0x89, 'P', 'N', 'G', 0, 255};
  auto ref = staged_icon_ref_of(bytes);
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->hash, oracle_sha256(as_text(bytes)));
  EXPECT_EQ(ref->reference, "local:" + ref->hash);
  EXPECT_TRUE(parse_staged_icon_ref(ref->reference));

  // Empty input gets an error and no reference, although SHA-256 is defined for it.
  auto empty = staged_icon_ref_of({});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text, "图标字节为空");
}

class StagedIconsTest : public db::testing::RowsTest {
 protected:
  int64_t staged_rows() {
    return *db().query_row("SELECT COUNT(*) FROM skill_icon_staging",
                           [](const db::Row& row) { return row.integer(0); });
  }
};

TEST_F(StagedIconsTest, SameBytesTwiceKeepOneRowAndReadBackExactly) {
  // Not a picture at all, with every byte value: the store keeps what it is given.
  db::Blob bytes(256 * 3);
  // The cast keeps the low 8 bits. As 7 and 256 share no factor, every run of 256 bytes holds each
  // value once, in mixed order: i = 37 gives 259, stored as 3. The buffer holds three such runs.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  auto first = staged_icon_ref_of(bytes);
  ASSERT_TRUE(first);
  ASSERT_TRUE(store_staged_icon(db(), *first, bytes));
  auto second = staged_icon_ref_of(bytes);
  // Storing the same content again must succeed, not fail on the existing row; the count below
  // shows that no second row was added.
  ASSERT_TRUE(store_staged_icon(db(), *second, bytes));
  EXPECT_EQ(second->reference, first->reference);
  EXPECT_EQ(staged_rows(), 1);

  auto read = read_staged_icon(db(), first->reference, first->hash);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(*read, bytes);
}

TEST_F(StagedIconsTest, UpperCaseOrUnknownDigestIsNotStaged) {
  const db::Blob bytes = {1, 2, 3};
  auto ref = staged_icon_ref_of(bytes);
  ASSERT_TRUE(store_staged_icon(db(), *ref, bytes));
  std::string upper = ref->reference;
  // Starts at 6 to leave the "local:" prefix in lower case, since the parser refuses "LOCAL:" and
  // the lookup would never be reached.
  for (size_t i = 6; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  const std::string unknown = "local:" + std::string(64, 'f');
  for (const std::string& reference : {upper, unknown}) {
    SCOPED_TRACE(reference);
    auto hash = parse_staged_icon_ref(reference);
    // Both references are well formed and must parse, so the refusal that follows comes from the
    // lookup. The upper case one names the same digest as the stored icon, yet has to miss because
    // the comparison is exact.
    ASSERT_TRUE(hash);
    auto read = read_staged_icon(db(), reference, *hash);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text, "暂存图标不存在: " + reference);
  }
}

}  // namespace
}  // namespace velmor::library
