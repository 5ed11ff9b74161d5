// Library skill rows: mapping with overrides, the four lookups, the listing, the insert with its
// tags, the fork, the narrow updates and the deletion with its cascade, on a fresh database.
#include "db/library_skill_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/attribution_rows.h"
#include "db/db_test_support.h"
#include "db/deployment_rows.h"
#include "db/library_skill_tag_rows.h"
#include "db/rows_fixture.h"
#include "db/transaction.h"

namespace velmor::db {
namespace {

using records::IconSource;
using testing::agent_deployment;
using testing::is_engine_time;
using testing::kInsertTime;
using testing::project_deployment;
using testing::rows;
using testing::skill_record;
using ::testing::StartsWith;

// Runs the library skill row functions against an SQLite database and compares two views of the
// result: the record a caller reads back and the text held in the columns. The two can differ,
// because a read shows a display override in place of the folder text. Tests seed a plain row with
// add_skill_row or a filled one with insert_library_skill, call the function under test, then
// check one or both views. Refusal tests take an all_rows() snapshot first and require it
// unchanged afterwards. The derived delete fixture keeps a second skill beside the doomed one, so
// a deletion that reaches too far shows up.
class LibrarySkillRowsTest : public testing::RowsTest {
 protected:
  // Goes to the column directly instead of through the record mapping, so a test can see a stored
  // text that an override would hide.
  std::string raw(std::string_view column_name, std::string_view id) {
    return column("library_skills", column_name, "id", id);
  }

  // A failed lookup and a missing row both fail the test but still return an empty record, since
  // gtest's ASSERT macros cannot be used in a function that returns a value. The test then
  // continues, and later comparisons may fail as well.
  records::LibrarySkillRecord read(std::string_view id) {
    auto found = library_skill_by_id(db(), id);
    EXPECT_TRUE(found) << found.error().text;
    if (!found || !*found) {
      ADD_FAILURE() << "no library skill " << id;
      return {};
    }
    // The first dereference unwraps the Result, the second the optional; the check above has ruled
    // out both empty forms.
    return **found;
  }

  // The ASSERT ends only this helper, not the calling test, so a refused tag write is reported
  // while the test carries on.
  void set_tags(std::string_view id, std::vector<std::string> tags) {
    ASSERT_TRUE(replace_library_skill_tags(db(), id, tags));
  }

  // A record that every override and icon field of the record type exercises.
  static records::LibrarySkillRecord full_record(std::string id, std::string rel_path) {
    // The display overrides are not assigned here. The tags are listed in the order reads return
    // them, which lets a record compare equal to its own read-back. The half second in updated_at
    // makes a reformatted or replaced time visible.
    records::LibrarySkillRecord r = skill_record(std::move(id), std::move(rel_path));
    r.description = "folder description";
    r.version = "1.0.0";
    r.icon = "icon-text";
    r.icon_blob_ref = "blob:abc";
    r.icon_source = IconSource::AutoSystem;
    r.tags = {"development", "code-review"};
    r.updated_at = "2024-05-02T09:00:00.5+00:00";
    return r;
  }
};

TEST_F(LibrarySkillRowsTest, ReadsShowOverridesWhereSetAndKeepThemApart) {
  struct Case {
    std::string name;
    // Holds the SET list only; the loop puts the UPDATE in front and skips the statement when this
    // is empty.
    std::string update;  // applied to a plain row written with SQL
    std::string want_title;
    // The title, description and version expectations are the shown values, after overrides. The
    // display fields below are the overrides alone, with nullopt for a NULL column. With title
    // 'Old' and display_name 'New', the title reads "New" and display_name also reads "New".
    std::optional<std::string> want_description, want_version;
    std::optional<std::string> want_display_name, want_display_description, want_display_version;
    std::optional<IconSource> want_icon_source;
  } cases[] = {
      {"nothing set", "", "pdf", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt},
      {"name override, no description override",
       "title = 'Old', description = 'From folder', display_name = 'New'", "New", "From folder",
       std::nullopt, "New", std::nullopt, std::nullopt, std::nullopt},
      {"empty title and no override stays empty", "title = ''", "", std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"description and version overrides",
       "description = 'd', version = '1.0.0', display_description = 'D', display_version = '2.0.0'",
       "pdf", "D", "2.0.0", std::nullopt, "D", "2.0.0", std::nullopt},
      {"empty override wins over the folder", "display_name = ''", "", std::nullopt, std::nullopt,
       "", std::nullopt, std::nullopt, std::nullopt},
      {"icon source", "icon = 'i', icon_source = 'auto_system'", "pdf", std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt, IconSource::AutoSystem},
  };
  // Each case starts from one newly added row, because the id and path are reused and an override
  // left from the previous case would change the result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db().execute("DELETE FROM library_skills"));
    add_skill_row("skill-1", "pdf");
    if (!c.update.empty()) {
      // No WHERE clause is needed, as the table holds just the one row added above.
      ASSERT_TRUE(db().execute_batch("UPDATE library_skills SET " + c.update));
    }
    const records::LibrarySkillRecord r = read("skill-1");
    EXPECT_EQ(r.title, c.want_title);
    EXPECT_EQ(r.description, c.want_description);
    EXPECT_EQ(r.version, c.want_version);
    // An empty override must come back as an empty string and not as nullopt: what decides between
    // override and folder text is NULL, not emptiness. In the empty override case the title is
    // therefore "" although the folder title is "pdf".
    EXPECT_EQ(r.display_name, c.want_display_name);
    EXPECT_EQ(r.display_description, c.want_display_description);
    EXPECT_EQ(r.display_version, c.want_display_version);
    EXPECT_EQ(r.icon_source, c.want_icon_source);
    EXPECT_EQ(r.slug, "pdf");
    EXPECT_EQ(r.rel_path, "pdf");
    EXPECT_EQ(r.content_hash, "hash-skill-1");
    EXPECT_EQ(r.created_at, kInsertTime);
  }
}

// Two skills share the slug "pdf" and two owners share "cloud-1", so a slug lookup needs a
// tie-break and a cloud lookup must use the owner as well as the cloud id.
TEST_F(LibrarySkillRowsTest, LookupsMatchExactTextAndFillTags) {
  add_skill_row("skill-flat", "pdf");
  add_skill_row("skill-grouped", "zeta/pdf");
  add_skill_row("skill-other", "docs");
  add_attribution_row("skill-grouped", "owner-o", "cloud-1", "ws-1");
  add_attribution_row("skill-other", "owner-p", "cloud-1", "ws-1");
  // Given in the reverse of slot order on purpose: the lookups below must return development
  // first.
  set_tags("skill-grouped", {"code-review", "development"});

  using Lookup = std::function<Result<std::optional<records::LibrarySkillRecord>>()>;
  struct Case {
    std::string name;
    // Wrapped in a function so that one loop can drive four lookups with different parameters; the
    // query runs when the loop calls it.
    Lookup lookup;
    std::optional<std::string> want_id;
  } cases[] = {
      {"id", [&] { return library_skill_by_id(db(), "skill-grouped"); }, "skill-grouped"},
      {"id in other case", [&] { return library_skill_by_id(db(), "SKILL-GROUPED"); },
       std::nullopt},
      {"unknown id", [&] { return library_skill_by_id(db(), "nobody"); }, std::nullopt},
      {"rel path", [&] { return library_skill_by_rel_path(db(), "zeta/pdf"); }, "skill-grouped"},
      {"rel path with trailing slash", [&] { return library_skill_by_rel_path(db(), "zeta/pdf/"); },
       std::nullopt},
      {"slug: rel path sorting first wins", [&] { return library_skill_by_slug(db(), "pdf"); },
       "skill-flat"},
      {"slug in other case", [&] { return library_skill_by_slug(db(), "PDF"); }, std::nullopt},
      {"cloud identity of one owner",
       [&] { return library_skill_by_cloud_identity(db(), "owner-o", "cloud-1"); },
       "skill-grouped"},
      {"same cloud skill, other owner",
       [&] { return library_skill_by_cloud_identity(db(), "owner-p", "cloud-1"); }, "skill-other"},
      {"owner without that cloud skill",
       [&] { return library_skill_by_cloud_identity(db(), "owner-o", "cloud-2"); }, std::nullopt},
      {"unknown owner", [&] { return library_skill_by_cloud_identity(db(), "owner-q", "cloud-1"); },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = c.lookup();
    ASSERT_TRUE(found) << found.error().text;
    // Stops the test if a row was found where none is expected, or the reverse, so the
    // dereferences below never touch an empty optional.
    ASSERT_EQ(found->has_value(), c.want_id.has_value());
    if (!c.want_id) continue;
    EXPECT_EQ((*found)->id, *c.want_id);
    // The untagged skills must come back with an empty list, which shows that tags are matched to
    // their own skill whichever lookup found it.
    const std::vector<std::string> want_tags =
        *c.want_id == "skill-grouped" ? std::vector<std::string>{"development", "code-review"}
                                      : std::vector<std::string>{};
    EXPECT_EQ((*found)->tags, want_tags);
  }
}

// Counterpart of the "pdf" against "zeta/pdf" case: here "alpha/pdf" sorts before "pdf", so the
// grouped skill wins although it was added second. Neither insertion order nor folder depth
// decides, only the path text.
TEST_F(LibrarySkillRowsTest, SlugLookupTakesAGroupFolderThatSortsBeforeTheSlug) {
  add_skill_row("skill-flat", "pdf");
  add_skill_row("skill-grouped", "alpha/pdf");
  auto found = library_skill_by_slug(db(), "pdf");
  ASSERT_TRUE(found && found->has_value());
  EXPECT_EQ((*found)->id, "skill-grouped");
}

TEST_F(LibrarySkillRowsTest, ListingIsOrderedByCreationTextWithTagsInSlotOrder) {
  auto empty = library_skills_all(db());
  ASSERT_TRUE(empty) << empty.error().text;
  EXPECT_TRUE(empty->empty());

  // The engine's form sorts before the program's own on the same day: the texts are compared.
  add_skill_row("skill-late", "late", "2024-05-02T00:00:00+00:00");
  // The texts first differ at the eleventh character, where a space (0x20) sorts before 'T'
  // (0x54). So 23:00 in this form is listed ahead of 01:00 on the same day in the other form.
  // Switching to a real time comparison would change the listing order.
  add_skill_row("skill-engine", "engine", "2024-05-01 23:00:00");
  add_skill_row("skill-early", "early", "2024-05-01T01:00:00+00:00");
  // Slots follow a ranking of the tags and not the order given: bug-fix is passed first but is
  // read back between development and code-review.
  set_tags("skill-late", {"bug-fix", "development", "code-review"});
  set_tags("skill-early", {"ai-agent"});

  auto all = library_skills_all(db());
  ASSERT_TRUE(all) << all.error().text;
  std::vector<std::string> ids;
  for (const auto& r : *all) ids.push_back(r.id);
  // The rows were added with skill-late first, so insertion order would not produce this sequence.
  EXPECT_EQ(ids, (std::vector<std::string>{"skill-engine", "skill-early", "skill-late"}));
  EXPECT_EQ((*all)[0].tags, std::vector<std::string>{});
  EXPECT_EQ((*all)[1].tags, std::vector<std::string>{"ai-agent"});
  EXPECT_EQ((*all)[2].tags, (std::vector<std::string>{"development", "bug-fix", "code-review"}));
  // Each listed record is the one the single lookup gives.
  for (const auto& r : *all) EXPECT_EQ(r, read(r.id));
}

// A value the mapping does not know is an error, not an absent icon source. One such row makes the
// listing fail as a whole instead of being skipped, while a lookup of another skill still works.
TEST_F(LibrarySkillRowsTest, AnUnknownStoredIconSourceFailsLookupsAndTheWholeListing) {
  add_skill_row("skill-good", "good");
  add_skill_row("skill-bad", "bad");
  // The table's CHECK constraint would refuse 'system', so checking is switched off for this one
  // update and on again straight after, leaving the connection as strict as before.
  ASSERT_TRUE(
      db().execute_batch("PRAGMA ignore_check_constraints=ON;"
                         "UPDATE library_skills SET icon_source = 'system' "
                         "WHERE id = 'skill-bad';"
                         "PRAGMA ignore_check_constraints=OFF;"));
  // Column indexes in these messages count from zero, so 7 is the eighth selected column,
  // icon_source. The texts are compared in full, so rewording the message or moving the column
  // breaks this test.
  const std::string want = "Conversion error from type Text at index: 7, 未知图标来源: system";
  auto one = library_skill_by_id(db(), "skill-bad");
  ASSERT_FALSE(one);
  EXPECT_EQ(one.error().text, want);
  auto all = library_skills_all(db());
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error().text, want);
  EXPECT_TRUE(library_skill_by_id(db(), "skill-good"));
}

// Fixes the order in which the mapper reads columns, since that order decides which error a caller
// sees when a row has several bad values.
TEST_F(LibrarySkillRowsTest, MappingReportsTheFirstBadColumnInColumnOrder) {
  // id, slug, title, description, version, icon, icon_blob_ref, icon_source, content_hash,
  // manifest_json, display_name, display_description, display_version, created_at, updated_at,
  // rel_path
  struct Case {
    std::string name;
    // Selects sixteen literals in the mapper's column order. The aliases matter because type
    // errors quote the column name, as in "name: slug".
    std::string select;
    std::string want;
  } cases[] = {
      {"NULL slug before a bad icon source",
       "SELECT 'i', NULL AS slug, 't', NULL, NULL, NULL, NULL, 'system', 'h', 'm', NULL, NULL, "
       "NULL, 'c', 'u', 'r'",
       "Invalid column type Null at index: 1, name: slug"},
      {"bad icon source before a NULL rel path",
       "SELECT 'i', 's', 't', NULL, NULL, NULL, NULL, 'system', 'h', 'm', NULL, NULL, NULL, 'c', "
       "'u', NULL AS rel_path",
       "Conversion error from type Text at index: 7, 未知图标来源: system"},
      {"NULL rel path, read last",
       "SELECT 'i', 's', 't', NULL, NULL, NULL, NULL, NULL, 'h', 'm', NULL, NULL, NULL, 'c', 'u', "
       "NULL AS rel_path",
       "Invalid column type Null at index: 15, name: rel_path"},
      {"a number where a text belongs",
       "SELECT 'i', 's', 't', NULL, NULL, NULL, NULL, NULL, 7 AS content_hash, 'm', NULL, NULL, "
       "NULL, 'c', 'u', 'r'",
       "Invalid column type Integer at index: 8, name: content_hash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Feeding literals straight to the mapper needs no table, so NULLs and numbers reach it that a
    // table's constraints could refuse. In the first case both index 1 and index 7 are bad, and
    // index 1 is the one reported.
    auto mapped = db().query_row(c.select, map_library_skill_row);
    ASSERT_FALSE(mapped);
    EXPECT_EQ(mapped.error().text, c.want);
  }
}

TEST_F(LibrarySkillRowsTest, InsertWritesEveryColumnAndTheTags) {
  const records::LibrarySkillRecord record = full_record("skill-1", "group/pdf");
  ASSERT_TRUE(insert_library_skill(db(), record));

  records::LibrarySkillRecord want = record;
  want.tags = {"development", "code-review"};
  EXPECT_EQ(read("skill-1"), want);
  EXPECT_EQ(raw("icon_source", "skill-1"), "auto_system");
  // The time is stored exactly as the record gives it, with its fraction, and is not replaced by
  // the engine's clock.
  EXPECT_EQ(raw("updated_at", "skill-1"), "2024-05-02T09:00:00.5+00:00");
  // Slots start at 1 and follow the tag ranking, so development takes 1 and code-review 2.
  EXPECT_EQ(rows(db(), "SELECT tag_slug, slot FROM library_skill_tags ORDER BY slot"),
            (std::vector<std::string>{"development|1", "code-review|2"}));
}

// Reading and then inserting does not make an exact copy. The read puts 'New' into title because
// of the override, and the insert writes that title to the folder column, so 'Old' is lost in the
// copy. Code that must keep the folder texts needs the fork, which copies the columns instead.
TEST_F(LibrarySkillRowsTest, InsertOfAReadRecordStoresTheShownTextsAsTheFolderTexts) {
  add_skill_row("skill-src", "src");
  ASSERT_TRUE(db().execute(
      "UPDATE library_skills SET title = 'Old', description = 'old d', version = '1.0.0', "
      "display_name = 'New', display_description = 'new d', display_version = '2.0.0'"));
  records::LibrarySkillRecord copy = read("skill-src");
  // The id and path both have to change, since each must be unique in the table.
  copy.id = "skill-copy";
  copy.rel_path = ".spaces/ws/src";
  ASSERT_TRUE(insert_library_skill(db(), copy));
  EXPECT_EQ(rows(db(),
                 "SELECT title, description, version, display_name, display_description, "
                 "display_version FROM library_skills WHERE id = 'skill-copy'"),
            std::vector<std::string>{"New|new d|2.0.0|New|new d|2.0.0"});
}

TEST_F(LibrarySkillRowsTest, RefusedInsertsChangeNothing) {
  ASSERT_TRUE(insert_library_skill(db(), full_record("skill-1", "pdf")));
  struct Case {
    std::string name;
    records::LibrarySkillRecord record;
    std::string want_prefix;
  } cases[] = {
      {"rel path taken", full_record("skill-2", "pdf"), "UNIQUE constraint failed"},
      {"id taken", full_record("skill-1", "other"), "UNIQUE constraint failed"},
      {"five known tags break the slot check",
       [] {
         records::LibrarySkillRecord r = full_record("skill-3", "third");
         r.tags = {"ai-agent", "development", "bug-fix", "code-review", "git-assistant"};
         return r;
       }(),
       "CHECK constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = all_rows();
    auto inserted = insert_library_skill(db(), c.record);
    ASSERT_FALSE(inserted);
    EXPECT_THAT(inserted.error().text, StartsWith(c.want_prefix));
    EXPECT_EQ(all_rows(), before);
    // The insert was called outside a transaction, so it must also have closed whatever it opened,
    // or the next case would start inside a leftover one.
    EXPECT_FALSE(db().in_transaction());
  }
}

// When the caller already holds a transaction, a failed insert must remove its own rows yet leave
// that transaction open and usable. Rolling back the whole transaction would also lose skill-1,
// which was inserted earlier in it.
TEST_F(LibrarySkillRowsTest, AFailedInsertInsideACallersTransactionUndoesOnlyItsOwnWork) {
  auto transaction = Transaction::begin(db());
  ASSERT_TRUE(transaction);
  ASSERT_TRUE(insert_library_skill(transaction->connection(), full_record("skill-1", "one")));
  records::LibrarySkillRecord bad = full_record("skill-2", "two");
  bad.tags = {"ai-agent", "development", "bug-fix", "code-review", "git-assistant"};
  ASSERT_FALSE(insert_library_skill(transaction->connection(), bad));
  // Still being inside the transaction is what allows the commit below to keep the first skill.
  EXPECT_TRUE(db().in_transaction());
  ASSERT_TRUE(transaction->commit());

  EXPECT_EQ(rows(db(), "SELECT id FROM library_skills"), std::vector<std::string>{"skill-1"});
  EXPECT_EQ(read("skill-1").tags, (std::vector<std::string>{"development", "code-review"}));
}

// The source has a value in every column the fork must drop or replace, so a column copied by
// mistake shows up in the comparison.
TEST_F(LibrarySkillRowsTest, ForkCopiesTheFolderTextsAndStartsClean) {
  add_skill_row("skill-src", "src");
  ASSERT_TRUE(db().execute(
      "UPDATE library_skills SET title = 'Folder title', description = 'fd', version = '1.2.3', "
      "icon = 'old-icon', icon_blob_ref = 'blob:1', icon_source = 'custom', "
      "display_name = 'Shown', display_description = 'sd', display_version = '9.9.9', "
      "manifest_json = '{\"m\":1}'"));
  // Without a tag on the source, the check for an untagged fork would pass even if tags were
  // copied.
  set_tags("skill-src", {"development"});

  ASSERT_TRUE(fork_library_skill_row(db(), "skill-fork", "skill-src", ".spaces/ws/src",
                                     std::string("new-icon"), IconSource::Author,
                                     "2024-06-01T00:00:00+00:00"));
  // The fork takes 'Folder title' and not the shown 'Shown', and leaves the three overrides NULL.
  // The slug stays "src" although the path is new, the content hash and manifest are copied, and
  // the one time passed in fills both created_at and updated_at.
  EXPECT_EQ(rows(db(),
                 "SELECT slug, rel_path, title, description, version, icon, icon_blob_ref, "
                 "icon_source, content_hash, manifest_json, display_name, "
                 "display_description, display_version, created_at, updated_at "
                 "FROM library_skills WHERE id = 'skill-fork'"),
            std::vector<std::string>{
                "src|.spaces/ws/src|Folder title|fd|1.2.3|new-icon|NULL|author|hash-skill-src|"
                "{\"m\":1}|NULL|NULL|NULL|2024-06-01T00:00:00+00:00|2024-06-01T00:00:00+00:00"});
  EXPECT_TRUE(read("skill-fork").tags.empty());

  // With no icon given the fork stores NULL and does not fall back to the source's 'old-icon'. The
  // time is stored as plain text, so "t" is accepted.
  ASSERT_TRUE(fork_library_skill_row(db(), "skill-bare", "skill-src", "bare", std::nullopt,
                                     std::nullopt, "t"));
  EXPECT_EQ(rows(db(), "SELECT icon, icon_source FROM library_skills WHERE id = 'skill-bare'"),
            std::vector<std::string>{"NULL|NULL"});
}

TEST_F(LibrarySkillRowsTest, RefusedForksWriteNothing) {
  add_skill_row("skill-src", "src");
  struct Case {
    std::string name;
    std::string new_id, source_id, rel_path;
    std::string want;  // full text, or a prefix of the engine's
    // A missing source must be distinguishable by kind, not only by text, so that a caller can
    // tell it from a constraint failure.
    ErrorKind want_kind;
  } cases[] = {
      {"missing source", "skill-new", "nobody", "new", "Query returned no rows",
       ErrorKind::NotFound},
      {"rel path taken", "skill-new", "skill-src", "src", "UNIQUE constraint failed",
       ErrorKind::Other},
      {"id taken", "skill-src", "skill-src", "elsewhere", "UNIQUE constraint failed",
       ErrorKind::Other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = all_rows();
    auto forked = fork_library_skill_row(db(), c.new_id, c.source_id, c.rel_path, std::nullopt,
                                         std::nullopt, std::string(kInsertTime));
    ASSERT_FALSE(forked);
    EXPECT_THAT(forked.error().text, StartsWith(c.want));
    EXPECT_EQ(forked.error().kind, c.want_kind);
    EXPECT_EQ(all_rows(), before);
  }
}

TEST_F(LibrarySkillRowsTest, RelPathUpdateKeepsTheSlugAndRefusesATakenPath) {
  add_skill_row("skill-1", "pdf");
  add_skill_row("skill-2", "docs");
  // The new path ends in the old folder name, but the slug is a stored column that this update
  // does not write, and created_at stays as it was too.
  ASSERT_TRUE(set_library_skill_rel_path(db(), "skill-1", ".spaces/ws/pdf"));
  EXPECT_EQ(raw("rel_path", "skill-1"), ".spaces/ws/pdf");
  EXPECT_EQ(raw("slug", "skill-1"), "pdf");
  EXPECT_TRUE(is_engine_time(raw("updated_at", "skill-1")));
  EXPECT_EQ(raw("created_at", "skill-1"), kInsertTime);

  // Taken after the first, successful move, so the comparisons below cover just the refused call
  // and the one that matches no row.
  const auto before = all_rows();
  auto taken = set_library_skill_rel_path(db(), "skill-2", ".spaces/ws/pdf");
  ASSERT_FALSE(taken);
  EXPECT_THAT(taken.error().text, StartsWith("UNIQUE constraint failed"));
  EXPECT_EQ(all_rows(), before);
  // An unknown id counts as success with nothing changed, unlike the fork, which reports NotFound.
  // A caller that needs to know whether the row exists has to look it up.
  ASSERT_TRUE(set_library_skill_rel_path(db(), "nobody", "free"));
  EXPECT_EQ(all_rows(), before);
}

TEST_F(LibrarySkillRowsTest, ContentUpdateLeavesOverridesIconAndPathAlone) {
  ASSERT_TRUE(insert_library_skill(db(), full_record("skill-1", "pdf")));
  ASSERT_TRUE(db().execute("UPDATE library_skills SET display_name = 'Mine'"));
  // Passing nullopt for the description clears the stored text to NULL; it does not mean "leave
  // unchanged".
  ASSERT_TRUE(update_library_skill_content(db(), "skill-1", "Fresh title", std::nullopt,
                                           std::string("3.0.0"), "hash-new", "{\"new\":true}"));
  EXPECT_EQ(rows(db(),
                 "SELECT title, description, version, content_hash, manifest_json, "
                 "display_name, icon, icon_blob_ref, icon_source, rel_path "
                 "FROM library_skills"),
            std::vector<std::string>{"Fresh title|NULL|3.0.0|hash-new|{\"new\":true}|Mine|"
                                     "icon-text|blob:abc|auto_system|pdf"});
  // The folder title is now "Fresh title", yet readers still see the override.
  EXPECT_EQ(read("skill-1").title, "Mine");
  EXPECT_TRUE(is_engine_time(raw("updated_at", "skill-1")));
}

// A stored source of 'custom' makes the call do nothing and still succeed, even when it is asked
// to clear the icon. For other sources the icon, blob reference and source change together, so an
// author icon never keeps an old blob reference.
TEST_F(LibrarySkillRowsTest, AuthorIconNeverReplacesACustomIcon) {
  struct Case {
    std::string name;
    // An absent value is bound as NULL and stands for an icon with no recorded source.
    std::optional<std::string> stored_source;
    std::optional<std::string> icon;
    std::string want;  // icon|icon_blob_ref|icon_source afterwards
    bool changed;
  } cases[] = {
      {"custom stays", "custom", "author-icon", "old|blob:old|custom", false},
      {"custom stays when clearing", "custom", std::nullopt, "old|blob:old|custom", false},
      {"auto_system gives way", "auto_system", "author-icon", "author-icon|NULL|author", true},
      {"no source gives way", std::nullopt, "author-icon", "author-icon|NULL|author", true},
      {"absent icon clears", "author", std::nullopt, "NULL|NULL|NULL", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db().execute("DELETE FROM library_skills"));
    add_skill_row("skill-1", "pdf");
    ASSERT_TRUE(db().execute(
        "UPDATE library_skills SET icon = 'old', icon_blob_ref = 'blob:old', icon_source = ?1",
        c.stored_source));
    ASSERT_TRUE(set_library_skill_author_icon(db(), "skill-1", c.icon));
    EXPECT_EQ(rows(db(), "SELECT icon, icon_blob_ref, icon_source FROM library_skills"),
              std::vector<std::string>{c.want});
    // The row starts at kInsertTime, so any other value means it was written. A kept custom icon
    // must not touch updated_at either.
    EXPECT_EQ(raw("updated_at", "skill-1") != kInsertTime, c.changed);
  }
}

// Gives two skills the same set of dependent rows, so each deletion test can check that skill-gone
// loses its rows and skill-kept does not.
class LibrarySkillDeleteTest : public LibrarySkillRowsTest {
 protected:
  void SetUp() override {
    LibrarySkillRowsTest::SetUp();
    for (const std::string id : {"skill-gone", "skill-kept"}) {
      // The skill goes in first because the deployments, attributions and journal entry that
      // follow refer to its id. The record also brings its two tags.
      ASSERT_TRUE(insert_library_skill(db(), full_record(id, id)));
      ASSERT_TRUE(insert_deployment(
          db(), agent_deployment("agent-" + id, id, "/agents/" + id, "instance-1")));
      ASSERT_TRUE(insert_deployment(
          db(), project_deployment("project-" + id, id, "/proj/.skills/" + id, "/proj")));
      // Two owners link the same skill, so a deletion that cleared only one account's link would
      // leave a count of 1.
      add_attribution_row(id, "owner-o", "cloud-" + id, "ws-1");
      add_attribution_row(id, "owner-p", "cloud-" + id, "ws-1");
      ASSERT_TRUE(
          db().execute("INSERT INTO library_operations (id, operation_type, phase, "
                       "status, library_skill_id) VALUES (?1, 'deploy', 'started', "
                       "'pending', ?2)",
                       "op-" + id, id));
    }
  }

  // Every row that names the skill, per table, and the journal rows as they stand.
  std::vector<std::string> traces() {
    // Yields one "name|count" line for each of four tables, counting skill-gone only, then one
    // "id|skill" line per journal row of either skill.
    return rows(db(),
                "SELECT 'skill', count(*) FROM library_skills WHERE id = 'skill-gone' "
                "UNION ALL SELECT 'tags', count(*) FROM library_skill_tags "
                "WHERE library_skill_id = 'skill-gone' "
                "UNION ALL SELECT 'deployments', count(*) FROM skill_deployments "
                "WHERE library_skill_id = 'skill-gone' "
                "UNION ALL SELECT 'attributions', count(*) FROM library_skill_attributions "
                "WHERE library_skill_id = 'skill-gone' "
                "UNION ALL SELECT id, library_skill_id FROM library_operations");
  }

  // The counts follow from the set-up: two tags from full_record, one agent and one project
  // deployment, and links from two owners.
  const std::vector<std::string> kPresent = {"skill|1",
                                             "tags|2",
                                             "deployments|2",
                                             "attributions|2",
                                             "op-skill-gone|skill-gone",
                                             "op-skill-kept|skill-kept"};
  // Journal rows outlive the skill: the entry remains and its skill id becomes NULL, while the
  // entry for skill-kept is untouched.
  const std::vector<std::string> kDeleted = {"skill|0",
                                             "tags|0",
                                             "deployments|0",
                                             "attributions|0",
                                             "op-skill-gone|NULL",
                                             "op-skill-kept|skill-kept"};
};

TEST_F(LibrarySkillDeleteTest, TakesTagsDeploymentsAndEveryAccountsLinks) {
  ASSERT_EQ(traces(), kPresent);
  // The pattern matches the ids agent-skill-kept and project-skill-kept. After the deletion the
  // whole table must equal these two rows.
  const auto others = rows(db(), "SELECT * FROM skill_deployments WHERE id LIKE '%kept'");
  ASSERT_TRUE(delete_library_skill(db(), "skill-gone"));
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(traces(), kDeleted);
  EXPECT_EQ(rows(db(), "SELECT * FROM skill_deployments"), others);
  EXPECT_EQ(read("skill-kept").tags.size(), 2u);
  // Four links existed, two per skill, so the remaining two belong to skill-kept.
  EXPECT_EQ(rows(db(), "SELECT count(*) FROM library_skill_attributions"),
            std::vector<std::string>{"2"});
}

// Deleting an id that is not there succeeds, so a repeated deletion is not an error for the
// caller.
TEST_F(LibrarySkillDeleteTest, AnUnknownIdChangesNothing) {
  const auto before = all_rows();
  ASSERT_TRUE(delete_library_skill(db(), "nobody"));
  EXPECT_EQ(all_rows(), before);
}

TEST_F(LibrarySkillDeleteTest, JoinsTheCallersTransaction) {
  {
    // The inner scope ends this transaction before the second one begins below; it is dropped
    // without a commit.
    auto transaction = Transaction::begin(db());
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(delete_library_skill(transaction->connection(), "skill-gone"));
    // The deletion is visible on this connection already, but the caller's transaction must still
    // be open; had the function committed it, the roll-back could not restore the rows.
    EXPECT_TRUE(db().in_transaction());
    EXPECT_EQ(traces(), kDeleted);
  }  // dropped: the caller's roll-back brings everything back
  EXPECT_EQ(traces(), kPresent);

  auto transaction = Transaction::begin(db());
  ASSERT_TRUE(transaction);
  ASSERT_TRUE(delete_library_skill(transaction->connection(), "skill-gone"));
  ASSERT_TRUE(transaction->commit());
  EXPECT_EQ(traces(), kDeleted);
}

TEST_F(LibrarySkillDeleteTest, AFailureInItsOwnTransactionDeletesNothing) {
  // A row the engine will not let go of: a reference without a cascade makes the last step fail
  // after the attributions were already deleted.
  ASSERT_TRUE(
      db().execute_batch("CREATE TABLE pinned (skill TEXT REFERENCES library_skills(id));"
                         "INSERT INTO pinned VALUES ('skill-gone');"));
  const auto before = all_rows();
  auto deleted = delete_library_skill(db(), "skill-gone");
  ASSERT_FALSE(deleted);
  EXPECT_THAT(deleted.error().text, StartsWith("FOREIGN KEY constraint failed"));
  EXPECT_FALSE(db().in_transaction());
  // Equality with the snapshot shows that the attributions removed before the failing step have
  // come back.
  EXPECT_EQ(all_rows(), before);
}

}  // namespace
}  // namespace velmor::db
