// The listing hash: which fields count and how they are normalised, and its record on one
// account's link.
#include "library/listing_hash.h"

#include <gtest/gtest.h>

#include "db/attribution_rows.h"
#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::library {
namespace {

using db::testing::oracle_sha256;
using records::LibrarySkillRecord;

// Pins down the bytes behind a listing hash and where that hash is stored. The builder sets just
// the fields that count, and the first tests compare the digest of such records with digests of
// bytes spelled out by hand and with fixed literals. A further test changes fields that must not
// count. The database tests then let store_listing_hash read the stored skill and write its digest
// to one owner's link, using compute_listing_hash as the expected value.
LibrarySkillRecord listing(std::optional<std::string> name, std::optional<std::string> description,
                           std::optional<std::string> icon, std::optional<std::string> blob_ref,
                           std::vector<std::string> tags = {}) {
  LibrarySkillRecord record;
  record.display_name = std::move(name);
  record.display_description = std::move(description);
  record.icon = std::move(icon);
  record.icon_blob_ref = std::move(blob_ref);
  record.tags = std::move(tags);
  return record;
}

// Built by count, because a string made from the literal "\0" would stop at the zero byte and be
// empty.
const std::string kZero(1, '\0');

// The closing zero byte keeps neighbouring fields apart: name "ab" with no description gives other
// bytes than name "a" with description "b". An unset field still adds its zero byte, so an empty
// listing hashes four of them. Trimming covers the wide blank U+3000 as well as ASCII blanks, and
// only at the ends.
TEST(ListingHashTest, HashesTheFourNormalisedFieldsEachEndedByAZeroByte) {
  const std::string digest(64, 'c');
  struct Case {
    const char* name;
    LibrarySkillRecord record;
    std::string hashed;  // the bytes the digest must be of
  } cases[] = {
      {"nothing set", listing({}, {}, {}, {}), kZero + kZero + kZero + kZero},
      {"name only", listing("abc", {}, {}, {}), "abc" + kZero + kZero + kZero + kZero},
      {"trimmed, inner blanks kept", listing(" \ta b\u3000", "\n d ", {}, {}),
       "a b" + kZero + "d" + kZero + kZero + kZero},
      {"staged icon counts as its blob", listing({}, {}, "local:" + digest, {}),
       kZero + kZero + "blob:" + digest + kZero + kZero},
      {"blob reference wins over icon", listing({}, {}, "Icon 03", " blob:" + digest),
       kZero + kZero + "blob:" + digest + kZero + kZero},
      {"plain icon name is no icon", listing({}, {}, "icon.png", {}),
       kZero + kZero + kZero + kZero},
      {"template key alone is no icon", listing({}, {}, "Icon 03", {}),
       kZero + kZero + kZero + kZero},
      {"tags joined in slot order", listing({}, {}, {}, {}, {"ai-agent", "tool-calling"}),
       kZero + kZero + kZero + "ai-agent\ntool-calling" + kZero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compute_listing_hash(c.record), oracle_sha256(c.hashed));
  }
  // A literal digest backs up the comparisons above, which rest on the helper: an error shared by
  // helper and function would still show here.
  EXPECT_EQ(compute_listing_hash(listing("abc", {}, {}, {})),
            "cf2db1ac9867debdf8ce91f99f141e5544bf26ca36b3fd4f8e4035eec42cab0d");
}

// Digests worked out apart from any code of the program, with Python:
//   hashlib.sha256(b"".join(p.encode() + b"\0" for p in (name, description, icon, tags)))
TEST(ListingHashTest, MatchesDigestsComputedIndependently) {
  // Thirty-two times two characters gives the 64 that a blob digest has in these records.
  std::string ab;
  for (int i = 0; i < 32; ++i) ab += "ab";
  struct Case {
    const char* name;
    LibrarySkillRecord record;
    const char* want;
  } const cases[] = {
      {"nothing set", listing({}, {}, {}, {}),
       "df3f619804a92fdb4057192dc43dd748ea778adc52bc498ce80524c014b81119"},
      {"display name only", listing("abc", {}, {}, {}),
       "cf2db1ac9867debdf8ce91f99f141e5544bf26ca36b3fd4f8e4035eec42cab0d"},
      {"name and description, trimmed", listing("  Report Writer\n", "\tWrites reports ", {}, {}),
       "da6481dbaa4f11a0788f25a46704e62cd98cd1e7a1beb4fa02190db5c5bb5481"},
      {"staged icon as its blob", listing({}, {}, "local:" + ab, {}),
       "c5fbe00e824deff2bb52cc347c47a5b1ec8bc0f965f6a9d430b1e2998a1d30e3"},
      {"tags", listing({}, {}, {}, {}, {"ai-agent", "tool-calling"}),
       "fed1278f9a1b60717933943c67497e861f0209f8fbffea55375e78b498a6497f"},
      {"all four", listing("报告", "desc", "Icon 01", "blob:" + ab, {"writing", "testing"}),
       "2b3067af6f03044b547c712b557f764dc2857234d3755048ae24b60614838f36"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as text, so the lower-case hex form of the digest is part of what is checked.
    EXPECT_EQ(compute_listing_hash(c.record), c.want);
  }
}

// Title, description, version, content hash and display version may all change without making a
// listing stale. Tags are joined in their given order, so swapping two of them changes the hashed
// bytes from "ai-agent\ntool-calling" to "tool-calling\nai-agent".
TEST(ListingHashTest, DerivedTextsDoNotCountButTagOrderDoes) {
  LibrarySkillRecord plain = listing("n", {}, {}, {}, {"ai-agent", "tool-calling"});
  LibrarySkillRecord derived = plain;
  derived.title = "other title";
  derived.description = "other description";
  derived.version = "9.9.9";
  derived.content_hash = "changed";
  derived.display_version = "1.0.0";
  EXPECT_EQ(compute_listing_hash(derived), compute_listing_hash(plain));
  LibrarySkillRecord reordered = listing("n", {}, {}, {}, {"tool-calling", "ai-agent"});
  EXPECT_NE(compute_listing_hash(reordered), compute_listing_hash(plain));
}

class StoreListingHashTest : public db::testing::RowsTest {};

TEST_F(StoreListingHashTest, RecordsTheStoredListingOnTheOwnersLinkOnly) {
  add_skill_row("s1", "skill-one");
  // Sets the name in the row itself, since the stored skill is what gets hashed; the call below
  // receives only ids.
  ASSERT_TRUE(db().execute("UPDATE library_skills SET display_name = 'Shown' WHERE id = 's1'"));
  add_attribution_row("s1", "alice", "c1", "w1");
  add_attribution_row("s1", "bob", "c9", "w9");

  ASSERT_TRUE(store_listing_hash(db(), "s1", "alice"));
  EXPECT_EQ(column("library_skill_attributions", "listing_hash", "owner_user_id", "alice"),
            compute_listing_hash(listing("Shown", {}, {}, {})));
  // The other owner's link to the same skill must stay unset; the column helper shows an SQL null
  // as the text "NULL".
  EXPECT_EQ(column("library_skill_attributions", "listing_hash", "owner_user_id", "bob"), "NULL");
}

TEST_F(StoreListingHashTest, MissingSkillOrLinkChangesNothing) {
  add_skill_row("s1", "skill-one");
  add_attribution_row("s1", "alice", "c1", "w1");
  const auto before = all_rows();
  // Nothing to update is a success, not an error, whether the skill or the owner's link is absent.
  // Comparing all rows before and after shows that neither call wrote anything.
  EXPECT_TRUE(store_listing_hash(db(), "missing", "alice"));
  EXPECT_TRUE(store_listing_hash(db(), "s1", "carol"));
  EXPECT_EQ(all_rows(), before);
}

}  // namespace
}  // namespace velmor::library
