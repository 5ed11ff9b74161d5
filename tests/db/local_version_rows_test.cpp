// Local version rows: one row per content of a folder, numbering from the folder's own labels,
// the stored manifest text, and the failures of each step.
#include "db/local_version_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "db/db_test_support.h"
#include "db/rows_fixture.h"

namespace velmor::db {
namespace {

using ::testing::EndsWith;
using testing::is_engine_time;
using testing::rows;
using testing::scalar;
using ::testing::StartsWith;

// Records, finds and moves version rows of skill folders and compares them with the table
// local_skill_versions. A folder path and a content hash together identify a row: recording a
// known pair returns the stored row, and a new hash gets the number after the folder's highest
// label. Ordinary histories are built with record(), unusual ones with add_version_row(), and
// triggers make the insert fail or its row vanish. Error texts begin with "sqlite error" when the
// engine or the reading of a row fails, and with "database error" when no version could be
// produced.
records::SkillManifest manifest_of(std::string root, std::string hash) {
  records::SkillManifest manifest;
  manifest.root_path = std::move(root);
  manifest.content_hash = std::move(hash);
  manifest.total_size = 5;
  manifest.files.push_back({"SKILL.md", "blob-1", 5, std::nullopt, false});
  return manifest;
}

// The third group must start with 4, the version, and the fourth with 8, 9, a or b, the variant.
// regex_match has to cover the whole text, so braces, upper case or extra characters fail.
bool is_uuid_v4(const std::string& text) {
  static const std::regex kForm(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  return std::regex_match(text, kForm);
}

class LocalVersionRowsTest : public testing::RowsTest {
 protected:
  // Returns a value, so it cannot use ASSERT, which needs a void function. A failure is reported
  // by EXPECT and an empty record comes back, so the test goes on and its later comparisons may
  // fail as well.
  records::LocalVersionRecord record(std::string root, std::string hash) {
    auto recorded = record_local_skill_version(db(), manifest_of(std::move(root), std::move(hash)));
    EXPECT_TRUE(recorded) << (recorded ? "" : recorded.error().text);
    return recorded ? *recorded : records::LocalVersionRecord{};
  }

  // Writes a row directly, for labels and manifests that recording would not produce. The id is
  // built from path and label, as in "row-/skills/alpha1.0.0". A failed ASSERT here ends this
  // helper, not the calling test.
  void add_version_row(std::string_view path, std::string_view label, std::string_view hash,
                       std::string_view manifest_json = "{}") {
    auto inserted = db().execute(
        "INSERT INTO local_skill_versions (id, skill_path, version_no, content_hash, "
        "manifest_json) VALUES ('row-' || ?1 || ?2, ?1, ?2, ?3, ?4)",
        path, label, hash, manifest_json);
    ASSERT_TRUE(inserted) << inserted.error().text;
  }

  std::string version_count() { return scalar(db(), "SELECT COUNT(*) FROM local_skill_versions"); }
};

TEST_F(LocalVersionRowsTest, FirstVersionOfFolderIsStoredWithCompactManifest) {
  const records::LocalVersionRecord first = record("/skills/alpha", "hash-1");

  EXPECT_TRUE(is_uuid_v4(first.id)) << first.id;
  EXPECT_EQ(first.skill_path, "/skills/alpha");
  EXPECT_EQ(first.version_no, "1.0.0");
  EXPECT_EQ(first.content_hash, "hash-1");
  EXPECT_EQ(first.manifest, manifest_of("/skills/alpha", "hash-1"));
  EXPECT_TRUE(is_engine_time(first.created_at)) << first.created_at;
  // Compares the exact text: key order, no blanks, and an absent mime written as null instead of
  // left out. The one-element list also proves that a single row was stored.
  EXPECT_EQ(rows(db(), "SELECT manifest_json FROM local_skill_versions"),
            std::vector<std::string>{
                R"({"rootPath":"/skills/alpha","contentHash":"hash-1","totalSize":5,"files":)"
                R"([{"path":"SKILL.md","blobHash":"blob-1","size":5,"mime":null,)"
                R"("executable":false}]})"});
}

TEST_F(LocalVersionRowsTest, SameContentReturnsTheFirstRecordAndAddsNoRow) {
  const records::LocalVersionRecord first = record("/skills/alpha", "hash-1");
  // A manifest describing the files differently but with the same content hash is the same
  // content: the stored record comes back as it was.
  records::SkillManifest changed = manifest_of("/skills/alpha", "hash-1");
  changed.files[0].path = "OTHER.md";
  auto again = record_local_skill_version(db(), changed);

  ASSERT_TRUE(again) << again.error().text;
  // The comparison includes the manifest, so the stored path SKILL.md must come back and not
  // OTHER.md.
  EXPECT_EQ(*again, first);
  EXPECT_EQ(version_count(), "1");
}

TEST_F(LocalVersionRowsTest, EachFolderNumbersItsOwnContents) {
  EXPECT_EQ(record("/skills/alpha", "hash-1").version_no, "1.0.0");
  EXPECT_EQ(record("/skills/alpha", "hash-2").version_no, "2.0.0");
  EXPECT_EQ(record("/skills/beta", "hash-1").version_no, "1.0.0");
  EXPECT_EQ(record("/skills/alpha", "hash-3").version_no, "3.0.0");
  // hash-1 is known to this folder, so its first number returns although 3.0.0 exists by now.
  EXPECT_EQ(record("/skills/alpha", "hash-1").version_no, "1.0.0");
  // Three contents of alpha and one of beta; the repeated call added nothing.
  EXPECT_EQ(version_count(), "4");
}

TEST_F(LocalVersionRowsTest, NextNumberComesFromStoredLabelsOfTheFolderOnly) {
  struct Case {
    std::string name;
    std::vector<std::string> labels;
    std::string want;
  } cases[] = {
      {"skips labels without a number", {"1.0.0", "2.0.0", "beta"}, "3.0.0"},
      {"major of a semver label", {"7.2.1", "0.5.0"}, "8.0.0"},
      {"only a prerelease label", {"beta.1"}, "1.0.0"},
      {"negative major", {"-3.0.0"}, "-2.0.0"},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each case keeps the labels of earlier cases out of the count.
    const std::string path = "/skills/case-" + std::to_string(++folder);
    // Numbers the hashes old-1, old-2 and so on. They differ from new-content, so the call under
    // test has to create a version instead of returning one of these rows.
    int n = 0;
    for (const std::string& label : c.labels)
      add_version_row(path, label, "old-" + std::to_string(++n));
    // A neighbour's higher labels must not count.
    add_version_row(path + "-neighbour", "99.0.0", "other");
    // The neighbour's path begins with this folder's path, so matching folders by prefix would
    // give 100.0.0 here.
    EXPECT_EQ(record(path, "new-content").version_no, c.want);
  }
}

TEST_F(LocalVersionRowsTest, UnreadableStoredManifestFailsAndAddsNothing) {
  // The hash equals the one recorded below, so the call finds this row and has to read its
  // manifest. The text breaks off after its 12th character, which is the column named in the
  // error.
  add_version_row("/skills/alpha", "1.0.0", "hash-1", "{\"rootPath\":");
  const auto before = rows(db(), "SELECT * FROM local_skill_versions");

  auto recorded = record_local_skill_version(db(), manifest_of("/skills/alpha", "hash-1"));

  ASSERT_FALSE(recorded);
  EXPECT_THAT(recorded.error().text,
              StartsWith("sqlite error: Conversion error from type Text at index: 4, "));
  // The reader's message keeps its position in the stored text.
  EXPECT_THAT(recorded.error().text, EndsWith(" at line 1 column 12"));
  EXPECT_EQ(rows(db(), "SELECT * FROM local_skill_versions"), before);
}

TEST_F(LocalVersionRowsTest, NoNumberAboveTheLargestIsAWriteFailure) {
  // The largest major leaves no number for new content, so the call must fail without a row,
  // neither wrapping around nor starting again at 1.0.0.
  add_version_row("/skills/alpha", "9223372036854775807.0.0", "hash-old");

  auto recorded = record_local_skill_version(db(), manifest_of("/skills/alpha", "hash-new"));

  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error().text, "database error: 本地版本写入失败");
  EXPECT_EQ(version_count(), "1");
}

TEST_F(LocalVersionRowsTest, RowMissingAfterInsertIsAWriteFailure) {
  // The insert itself succeeds but its row is gone straight away, so reading the new version back
  // finds nothing. That must be an error, not an empty record.
  ASSERT_TRUE(
      db().execute_batch("CREATE TRIGGER vanish AFTER INSERT ON local_skill_versions BEGIN "
                         "DELETE FROM local_skill_versions WHERE id = NEW.id; END;"));

  auto recorded = record_local_skill_version(db(), manifest_of("/skills/alpha", "hash-1"));

  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error().text, "database error: 本地版本写入失败");
}

TEST_F(LocalVersionRowsTest, RefusedInsertIsAnEngineError) {
  // RAISE(ABORT) makes SQLite refuse the insert with the given message, which has to reach the
  // caller behind the "sqlite error" prefix.
  ASSERT_TRUE(
      db().execute_batch("CREATE TRIGGER refuse BEFORE INSERT ON local_skill_versions BEGIN "
                         "SELECT RAISE(ABORT, 'versions are frozen'); END;"));

  auto recorded = record_local_skill_version(db(), manifest_of("/skills/alpha", "hash-1"));

  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error().text, "sqlite error: versions are frozen");
  EXPECT_EQ(version_count(), "0");
}

TEST_F(LocalVersionRowsTest, FindIsExactOnPathAndContent) {
  const records::LocalVersionRecord first = record("/skills/alpha", "hash-1");
  struct Case {
    std::string path;
    std::string hash;
    bool found;
  } cases[] = {{"/skills/alpha", "hash-1", true},
               {"/skills/alpha/", "hash-1", false},
               {"/skills/Alpha", "hash-1", false},
               {"/skills/alpha", "HASH-1", false},
               {"/skills/beta", "hash-1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.hash);
    auto found = find_local_version(db(), c.path, c.hash);
    // The result has two levels: the outer one tells whether the query worked, the inner one
    // whether a row matched. No match is a success without a value.
    ASSERT_TRUE(found) << found.error().text;
    ASSERT_EQ(found->has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(**found, first);
    }
  }
}

TEST_F(LocalVersionRowsTest, MovedHistoryContinuesAtTheNewPlace) {
  const records::LocalVersionRecord first = record("/agents/alpha", "hash-1");
  record("/agents/alpha", "hash-2");
  record("/agents/beta", "hash-1");

  auto moved = move_local_version_paths(db(), "/agents/alpha", "/library/alpha");
  ASSERT_TRUE(moved) << moved.error().text;
  // Counts the moved rows: hash-1 and hash-2 of alpha. The row of beta stays where it was.
  EXPECT_EQ(*moved, 2);

  auto found = find_local_version(db(), "/library/alpha", "hash-1");
  ASSERT_TRUE(found && found->has_value());
  // The row keeps its id and number across the move, so references to the version by id still
  // hold.
  EXPECT_EQ((*found)->id, first.id);
  EXPECT_EQ((*found)->version_no, "1.0.0");
  // The moved labels 1.0.0 and 2.0.0 count at the new path, hence 3.0.0 for the next content.
  EXPECT_EQ(record("/library/alpha", "hash-3").version_no, "3.0.0");
  EXPECT_EQ(scalar(db(),
                   "SELECT COUNT(*) FROM local_skill_versions "
                   "WHERE skill_path = '/agents/beta'"),
            "1");

  // A folder without history is no error; the count is 0.
  auto nothing = move_local_version_paths(db(), "/agents/none", "/library/none");
  ASSERT_TRUE(nothing) << nothing.error().text;
  EXPECT_EQ(*nothing, 0);
}

}  // namespace
}  // namespace velmor::db
