// Library records built from skill folders: the author's texts and icon from the front matter,
// the manifest's hash and JSON, and the refusal of a folder without a top-level SKILL.md.
#include "library/record_from_folder.h"

#include <gtest/gtest.h>

#include "library/library_fixture.h"
#include "records/manifest.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using testing::is_rfc3339_utc;
using velmor::testing::make_link;
using velmor::testing::TempDir;
using velmor::testing::write_file;

TEST(FrontMatterIconTest, TrimsUnicodeWhiteSpaceAndMarksTheAuthor) {
  struct Case {
    const char* name;
    std::optional<std::string> icon;
    std::optional<std::string> want;
  } const cases[] = {
      {"absent", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks only", "   ", std::nullopt},
      {"ideographic space only", "\u3000\u00a0", std::nullopt},
      {"leading blank", " rocket", "rocket"},
      {"surrounded by Unicode spaces", "\u2003🚀\u3000", "🚀"},
      {"inner blank kept", "a b", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrontMatterIcon icon = front_matter_icon(c.icon);
    EXPECT_EQ(icon.icon, c.want);
    EXPECT_EQ(icon.icon_blob_ref, std::nullopt);
    // The expected source follows want, not the input: "   " is present but trims to nothing, so
    // it must not be marked as coming from the author.
    EXPECT_EQ(icon.icon_source,
              c.want ? std::optional(records::IconSource::Author) : std::nullopt);
  }
}

TEST(BuildLibrarySkillRecordTest, RecordsFromFolders) {
  struct Case {
    const char* name;
    std::string skill_md;
    std::string title;
    std::optional<std::string> description, version, icon;
  } const cases[] = {
      {"no front matter: title is the slug", "# just text\n", "arg-slug", {}, {}, {}},
      {"all fields; the front matter's slug is not used",
       "---\nname: Pretty\nslug: other\ndescription: Does it\nversion: 2.1.0\nicon: \" 🚀\"\n---\n",
       "Pretty", "Does it", "2.1.0", "🚀"},
      {"blank icon gives none", "---\nname: N\nicon:    \n---\n", "N", {}, {}, {}},
      {"not UTF-8 counts as empty", "---\nname: \xff\xfe\n---\n", "arg-slug", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The bytes go to disk as they stand in the row, so the last row really puts \xff\xfe into
    // SKILL.md.
    write_file(dir / "skill" / "SKILL.md", c.skill_md);
    write_file(dir / "skill" / "docs" / "a.md", "doc");
    // The rel_path and slug passed here differ from the folder's own name, "skill". The checks on
    // them below would fail if either were taken from the path on disk.
    auto built = build_library_skill_record(dir / "skill", ".spaces/ws/x", "arg-slug");
    ASSERT_TRUE(built) << built.error().text;
    const records::LibrarySkillRecord& r = built->record;
    EXPECT_EQ(r.id.size(), 36u);
    EXPECT_EQ(r.slug, "arg-slug");
    EXPECT_EQ(r.rel_path, ".spaces/ws/x");
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.description, c.description);
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.icon, c.icon);
    EXPECT_EQ(r.icon_source, c.icon ? std::optional(records::IconSource::Author) : std::nullopt);
    EXPECT_EQ(r.icon_blob_ref, std::nullopt);
    // These stay unset even in the row that fills name, description and version; one set field is
    // enough to fail the check.
    EXPECT_FALSE(r.display_name || r.display_description || r.display_version);
    EXPECT_TRUE(r.tags.empty());
    // A second manifest, built directly from the same folder, is the reference for hash, JSON and
    // the returned manifest. The folder must not change between the two builds.
    const auto manifest = skill::build_skill_manifest(dir / "skill");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(r.content_hash, manifest->content_hash);
    EXPECT_EQ(r.manifest_json, records::serialize_skill_manifest(*manifest));
    EXPECT_EQ(built->manifest, *manifest);
    // The manifest keeps the resolved path. Comparing with the plain temp path would fail where
    // the temp directory is itself reached through a link.
    EXPECT_EQ(built->manifest.root_path, stdfs::canonical(dir / "skill").string());
    EXPECT_TRUE(is_rfc3339_utc(r.created_at)) << r.created_at;
    // Both fields must hold the same text, so one timestamp has to serve for both; two clock
    // readings could differ.
    EXPECT_EQ(r.updated_at, r.created_at);
  }
}

TEST(BuildLibrarySkillRecordTest, RefusesAFolderWithoutTopLevelSkillMd) {
  TempDir dir;
  write_file(dir / "nested" / "docs" / "SKILL.md", "x");
  write_file(dir / "lower" / "skill.md", "x");
  write_file(dir / "elsewhere" / "SKILL.md", "---\nname: outside\n---\n");
  // Here a top-level SKILL.md does exist by name, but it is a link whose target lies outside the
  // folder, and that counts as lacking one. The other two folders fail by depth and by letter
  // case.
  make_link(dir / "elsewhere" / "SKILL.md", dir / "linked-out" / "SKILL.md");
  for (const char* name : {"nested", "lower", "linked-out"}) {
    SCOPED_TRACE(name);
    const stdfs::path folder = dir / name;
    auto built = build_library_skill_record(folder, name, name);
    ASSERT_FALSE(built);
    // The message carries the folder as the caller passed it, not its resolved form.
    EXPECT_EQ(built.error().text, "库内技能实体缺少 SKILL.md: " + folder.string());
  }
  // A manifest failure passes through unchanged.
  auto missing = build_library_skill_record(dir / "missing", "missing", "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().text.starts_with("无法读取技能目录 " + (dir / "missing").string()))
      << missing.error().text;
}

TEST(BuildLibrarySkillRecordTest, TwoCallsGiveNewIdsAndTheSameHash) {
  TempDir dir;
  write_file(dir / "s" / "SKILL.md", "---\nname: s\n---\n");
  auto first = build_library_skill_record(dir / "s", "s", "s");
  auto second = build_library_skill_record(dir / "s", "s", "s");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->record.id, second->record.id);
  EXPECT_EQ(first->record.content_hash, second->record.content_hash);
}

}  // namespace
}  // namespace velmor::library
