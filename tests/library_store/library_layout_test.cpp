// Library paths: the root, the private folders beside it, rel path and space checks with their
// texts, snapshot folders and links into the spaces.
#include "library_store/library_layout.h"

#include <gtest/gtest.h>

#include "support/fixture_tree.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using testing::make_link;
using testing::TempDir;
using testing::write_file;

// The profile folder wins whenever there is one, and the skills then go below .agents. The
// application's data folder is used only without a profile, and there skills lies directly inside
// it.
TEST(LibraryLayoutTest, DefaultRootPrefersTheProfileFolder) {
  EXPECT_EQ(default_library_root("/data/app", stdfs::path("/home/u")), "/home/u/.agents/skills");
  EXPECT_EQ(default_library_root("/data/app", std::nullopt), "/data/app/skills");
}

TEST(LibraryLayoutTest, PrivateFoldersLieBesideTheRoot) {
  // The second row guards the trailing slash: the standard parent of "/home/u/.agents/skills/" is
  // the skills folder itself, which would put the private folders inside the library. The root "/"
  // is its own parent, so its private folders lie directly below it.
  struct Case {
    const char* root;
    const char* backups;
    const char* staging;
  } cases[] = {
      {"/home/u/.agents/skills", "/home/u/.agents/.velmor-backups",
       "/home/u/.agents/.velmor-staging"},
      {"/home/u/.agents/skills/", "/home/u/.agents/.velmor-backups",
       "/home/u/.agents/.velmor-staging"},
      {"/", "/.velmor-backups", "/.velmor-staging"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(library_backups_dir(c.root), c.backups);
    EXPECT_EQ(library_staging_dir(c.root), c.staging);
  }
  // Unlike the backups and staging folders, these two lie inside the library root.
  EXPECT_EQ(library_spaces_dir("/r"), "/r/.spaces");
  EXPECT_EQ(library_claims_dir("/r"), "/r/.velmor-index/claims");
}

TEST(LibraryLayoutTest, EntityPathChecksEverySegment) {
  struct Case {
    // This is a std::string because one row contains a NUL byte. Built with an explicit length of
    // 3, the text keeps all its bytes, and the failure text must repeat them too.
    std::string rel;
    std::string want;  // the path, or the failure text
  } cases[] = {
      {"a/b", "ok /lib/a/b"},
      {".hidden", "ok /lib/.hidden"},
      {"a.b", "ok /lib/a.b"},
      {".spaces/ws1/my-skill", "ok /lib/.spaces/ws1/my-skill"},
      {"技能", "ok /lib/技能"},
      {"", "rel_path 为空"},
      {"a//b", "非法 rel_path: a//b"},
      {"/a", "非法 rel_path: /a"},
      {"a/", "非法 rel_path: a/"},
      {"a/./b", "非法 rel_path: a/./b"},
      {"a/../b", "非法 rel_path: a/../b"},
      {"..", "非法 rel_path: .."},
      {"a\\b", "非法 rel_path: a\\b"},
      {"C:x", "非法 rel_path: C:x"},
      {"a\tb", "非法 rel_path: a\tb"},
      {std::string("a\0b", 3), "非法 rel_path: " + std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    const auto path = library_entity_path("/lib", c.rel);
    // The "ok " mark keeps the two outcomes apart, so a failure text can't be mistaken for a path
    // or the other way round.
    EXPECT_EQ(path ? "ok " + path->string() : path.error().text, c.want);
  }
}

// The two names follow different rules: a leading dot is fine in a slug, as in .x, but refused in
// a workspace id. The failure text says which of the two was wrong.
TEST(LibraryLayoutTest, SpaceRelPath) {
  struct Case {
    const char* workspace;
    const char* slug;
    const char* want;
  } cases[] = {
      {"ws1", "my-skill", ".spaces/ws1/my-skill"},
      {"ws1", ".x", ".spaces/ws1/.x"},
      {".x", "s", "非法 workspace_id: .x"},
      {"", "s", "非法 workspace_id: "},
      // Each is one folder name: a "/" would file the skill one level deeper than a space holds.
      {"a/b", "s", "非法 workspace_id: a/b"},
      {"ws/..", "s", "非法 workspace_id: ws/.."},
      {"ws", "a/b", "非法 slug: a/b"},
      {"w:1", "s", "非法 workspace_id: w:1"},
      {"..", "s", "非法 workspace_id: .."},
      {"ws", "..", "非法 slug: .."},
      {"ws", ".", "非法 slug: ."},
      {"ws", "", "非法 slug: "},
      {"ws", "a\\b", "非法 slug: a\\b"},
      {"ws", "a\nb", "非法 slug: a\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.workspace) + " " + c.slug);
    const auto rel = space_rel_path(c.workspace, c.slug);
    EXPECT_EQ(rel ? *rel : rel.error().text, c.want);
  }
}

TEST(LibraryLayoutTest, SnapshotFolderIsCreatedBesideThePath) {
  TempDir dir;
  const stdfs::path root = dir / "lib";
  // The library root itself is not created here. Only its parent matters, since the snapshots
  // folder is made next to the root.
  const auto entry = prepare_snapshot_path(root, ".velmor-lib-snapshot-1");
  ASSERT_TRUE(entry.has_value()) << entry.error().text;
  EXPECT_EQ(*entry, dir / ".velmor-snapshots" / ".velmor-lib-snapshot-1");
  EXPECT_TRUE(stdfs::is_directory(dir / ".velmor-snapshots"));
  // The call prepares the parent folder and returns a free path inside it. Creating the entry is
  // left to the caller.
  EXPECT_FALSE(stdfs::exists(*entry));
}

TEST(LibraryLayoutTest, SnapshotFolderFailureNamesTheFolder) {
  TempDir dir;
  // The root's parent is a regular file, so no folder can be made beside the root.
  write_file(dir / "blocked", "a file where a folder must go");
  const stdfs::path root = dir / "blocked" / "lib";
  const auto entry = prepare_snapshot_path(root, "x");
  ASSERT_FALSE(entry.has_value());
  const std::string prefix =
      "无法创建快照目录 " + (dir / "blocked" / ".velmor-snapshots").string() + ": ";
  EXPECT_TRUE(entry.error().text.starts_with(prefix)) << entry.error().text;
  EXPECT_GT(entry.error().text.size(), prefix.size());
}

TEST(LibraryLayoutTest, LinksIntoTheSpaces) {
  TempDir dir;
  const stdfs::path root = dir / "lib";
  stdfs::create_directories(root / ".spaces" / "ws" / "s");
  // The name .spaces2 begins with the text .spaces. A plain prefix comparison would take it for
  // the spaces folder, so whole path segments have to be compared.
  stdfs::create_directories(root / ".spaces2" / "ws" / "s");
  stdfs::create_directories(dir / "plain");
  // A relative target is resolved from the folder that holds the link. From links, ../lib leads to
  // the library in the same temporary folder.
  make_link("../lib/.spaces/ws/s", dir / "links" / "relative");
  make_link(root / ".spaces" / "ws" / "s", dir / "links" / "absolute");
  make_link(root / ".spaces", dir / "links" / "spaces-itself");
  make_link("../lib/.spaces2/ws/s", dir / "links" / "lookalike");
  // The target's text lies inside the spaces but nothing exists there, so the link does not count.
  make_link("../lib/.spaces/ws/missing", dir / "links" / "broken");
  make_link("../lib/other", dir / "links" / "outside-spaces");
  // The link above was made before its target, which is allowed. The folder must exist by the time
  // of the check, so that the answer is false because of where it lies and not because the link is
  // broken.
  stdfs::create_directories(root / "other");
  struct Case {
    const char* link;
    bool into;
  } cases[] = {
      {"links/relative", true},   {"links/absolute", true},   {"links/spaces-itself", true},
      {"links/lookalike", false}, {"links/broken", false},    {"links/outside-spaces", false},
      {"plain", false},           {"links/none-here", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // A real folder and a missing path are answered with false as well, without an error.
    EXPECT_EQ(link_points_into_spaces(root, dir / c.link), c.into);
  }
}

}  // namespace
}  // namespace velmor::library_store
