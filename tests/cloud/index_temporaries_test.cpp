// Start-up removal of the temporary files an index write leaves when killed before its rename:
// only regular files named as the writer names them, only in the claims folder's space folders,
// never through a link.
#include "cloud/index_temporaries.h"

#include <gtest/gtest.h>

#include <string>

#include "base/uuid.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using velmor::testing::make_link;
using velmor::testing::snapshot_tree;
using velmor::testing::TempDir;
using velmor::testing::write_file;

TEST(IndexTemporariesTest, TheWritersNamesAreTold) {
  const std::string id = uuid_text();
  struct Case {
    std::string name;
    bool temporary;
  } cases[] = {
      {"report.tmp-" + id, true},
      {"report.json", false},
      {".tmp-" + id, false},
      {"report.tmp-" + id + "x", false},
      {"report.tmp-" + id.substr(1), false},
      {"report.tmp-not-an-id-of-the-writers-form-at-all", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_index_temporary_name(c.name), c.temporary) << c.name;
  }
}

TEST(IndexTemporariesTest, OnlyTheWritersTemporariesGoAndNoLinkIsFollowed) {
  TempDir dir;
  const stdfs::path root = dir / "skills";
  const stdfs::path space = root / ".velmor-index" / "claims" / "ws";
  const std::string temporary = "report.tmp-" + uuid_text();
  write_file(space / "report.json", "{}");
  write_file(space / temporary, "{\"half");
  write_file(space / "notes.tmp-x", "not the writer's");
  write_file(dir / "elsewhere" / ("other.tmp-" + uuid_text()), "not ours");
  make_link(dir / "elsewhere" / ("other.tmp-" + uuid_text()),
            space / ("linked.tmp-" + uuid_text()));
  make_link(dir / "elsewhere", root / ".velmor-index" / "claims" / "linked-space");
  const auto elsewhere = snapshot_tree(dir / "elsewhere");

  EXPECT_EQ(remove_index_temporaries(root), 1u);
  EXPECT_FALSE(stdfs::exists(space / temporary));
  EXPECT_TRUE(stdfs::exists(space / "report.json"));
  EXPECT_TRUE(stdfs::exists(space / "notes.tmp-x"));
  EXPECT_EQ(velmor::testing::names_with_prefix(space, "linked.tmp-").size(), 1u);
  EXPECT_EQ(snapshot_tree(dir / "elsewhere"), elsewhere);

  // A claims folder that is a link is not looked into.
  const stdfs::path real = dir / "real-claims";
  write_file(real / "ws" / temporary, "{\"half");
  stdfs::remove_all(root / ".velmor-index" / "claims");
  make_link(real, root / ".velmor-index" / "claims");
  EXPECT_EQ(remove_index_temporaries(root), 0u);
  EXPECT_TRUE(stdfs::exists(real / "ws" / temporary));
}

}  // namespace
}  // namespace velmor::cloud
