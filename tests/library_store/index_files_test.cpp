// The read side of identity index files: which rel paths have a file, where it lies, and when a
// file's claim counts.
#include "library_store/index_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fixture_tree.h"

namespace velmor::library_store {
namespace {

namespace stdfs = std::filesystem;
using velmor::testing::make_link;
using velmor::testing::TempDir;
using velmor::testing::write_file;

// Exactly two plain segments must follow .spaces, the space and the skill folder. The suffix is
// appended to the full name, so my.skill becomes my.skill.json and not my.json.
TEST(IdentityIndexPathTest, OnlySpaceFoldersHaveAFile) {
  const stdfs::path root = "/lib";
  struct Case {
    const char* rel_path;
    const char* want;  // "" for none
  } const cases[] = {
      {".spaces/ws-1/my.skill", "/lib/.velmor-index/claims/ws-1/my.skill.json"},
      {".spaces/ws/技能", "/lib/.velmor-index/claims/ws/技能.json"},
      {"demo", ""},
      {".spaces/ws", ""},
      {".spaces/ws/a/b", ""},
      {".spaces/ws/a/", ""},
      {".spaces//a", ""},
      {".spaces/ws/..", ""},
      {".spaces/./a", ""},
      {".spaces/ws/a\\b", ""},
      {".Spaces/ws/a", ""},
      {"/.spaces/ws/a", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel_path);
    const auto path = identity_index_path(root, c.rel_path);
    // A missing path is flattened to an empty string so that one comparison serves both outcomes.
    // No files are set up, because the result follows from the text alone.
    EXPECT_EQ(path ? path->string() : "", c.want);
  }
}

// The object has no listing hash, which is why a claim read from it must report that field as
// nullopt.
constexpr const char* kClaimA = R"({
      "ownerUserId": "a",
      "librarySkillId": "lib-1",
      "cloudSkillId": "cloud-a",
      "workspaceId": "ws",
      "workspaceType": "team",
      "baseVersion": "v1",
      "baseHash": "h1",
      "latestCloudVersion": "v2",
      "latestCloudHash": "h2",
      "updatedAt": "2024-05-01T08:30:00+00:00"
    })";

// The claims text is spliced into the array as it is, so a caller passing several objects must put
// the commas between them.
std::string index_text(int schema_version, const std::string& claims) {
  return "{\n  \"schemaVersion\": " + std::to_string(schema_version) +
         ",\n  \"relPath\": \".spaces/ws/x\",\n  \"claims\": [" + claims + "]\n}";
}

TEST(FindIndexClaimTest, ClaimsCountOnlyFromReadableVersionOneFiles) {
  // The search finds the first quoted "a", which is the owner's value; "cloud-a" does not match
  // because of its opening quote. Replacing those 3 characters changes the owner and nothing else,
  // so claim_b still names cloud-a.
  const std::string claim_b =
      std::string(kClaimA).replace(std::string(kClaimA).find("\"a\""), 3, "\"b\"");
  // The rows for schema version 2, trailing text and the byte-order mark each hold a claim that
  // would match owner "a", so only the form of the file can make them miss.
  struct Case {
    const char* name;
    std::string content;  // "" writes no file
    const char* owner;
    bool found;
  } const cases[] = {
      {"no file", "", "a", false},
      {"owner present", index_text(1, std::string(kClaimA) + "," + claim_b), "b", true},
      {"other owner only", index_text(1, kClaimA), "b", false},
      {"schema version 2", index_text(2, kClaimA), "a", false},
      {"not JSON", "{not json", "a", false},
      {"trailing text", index_text(1, kClaimA) + " x", "a", false},
      {"byte-order mark", "\xEF\xBB\xBF" + index_text(1, kClaimA), "a", false},
      {"duplicate key", "{\"schemaVersion\": 1, \"schemaVersion\": 1, \"relPath\": \"r\"}", "a",
       false},
      {"owner compared exactly", index_text(1, kClaimA), "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const stdfs::path root = dir / "lib";
    // The root exists even in the case without a file, so that the miss there comes from the
    // absent index file and not from an absent library.
    stdfs::create_directories(root);
    if (!c.content.empty()) {
      write_file(root / ".velmor-index" / "claims" / "ws" / "x.json", c.content);
    }
    const auto claim = find_index_claim(root, ".spaces/ws/x", c.owner);
    ASSERT_EQ(claim.has_value(), c.found);
    if (claim) {
      EXPECT_EQ(claim->owner_user_id, c.owner);
      EXPECT_EQ(claim->cloud_skill_id, "cloud-a");
      EXPECT_EQ(claim->workspace_type, records::CloudWorkspaceType::Team);
      EXPECT_EQ(claim->listing_hash, std::nullopt);
    }
  }
}

TEST(FindIndexClaimTest, NeverReadsThroughALinkOutOfTheClaimsFolder) {
  TempDir dir;
  const stdfs::path root = dir / "lib";
  stdfs::create_directories(root);
  const stdfs::path claims = root / ".velmor-index" / "claims";
  // Both files outside hold a valid claim for owner "a", so following any of the links below would
  // turn a miss into a hit.
  write_file(dir / "elsewhere" / "x.json", index_text(1, kClaimA));
  write_file(dir / "elsewhere" / "ws" / "x.json", index_text(1, kClaimA));
  // The file itself a link out; the space folder a link out; the whole index folder a link out.
  make_link(dir / "elsewhere" / "x.json", claims / "ws" / "x.json");
  make_link(dir / "elsewhere" / "ws", claims / "ws2");
  EXPECT_FALSE(find_index_claim(root, ".spaces/ws/x", "a"));
  EXPECT_FALSE(find_index_claim(root, ".spaces/ws2/x", "a"));
  TempDir other;
  // Here claims itself is the link, and claims/ws/x.json would lead to the valid file
  // elsewhere/ws/x.json. Checking the file only against the resolved claims folder would let it
  // pass, so the folder's own place under the root matters too.
  make_link(dir / "elsewhere", other / "lib" / ".velmor-index" / "claims");
  EXPECT_FALSE(find_index_claim(other / "lib", ".spaces/ws/x", "a"));

  // A link that stays inside the claims folder is fine, and a linked library root is resolved.
  write_file(claims / "real" / "y.json", index_text(1, kClaimA));
  // The relPath inside this file says .spaces/ws/x, yet the lookup for .spaces/ws3/x must succeed:
  // the file is found by its location, and a differing relPath does not rule the claim out.
  make_link(claims / "real" / "y.json", claims / "ws3" / "x.json");
  EXPECT_TRUE(find_index_claim(root, ".spaces/ws3/x", "a"));
  make_link(root, dir / "root-link");
  EXPECT_TRUE(find_index_claim(dir / "root-link", ".spaces/ws3/x", "a"));
}

TEST(FindIndexClaimTest, AFifoOrFolderIsAbsentWithoutBlocking) {
  TempDir dir;
  const stdfs::path claims = dir / "lib" / ".velmor-index" / "claims" / "ws";
  stdfs::create_directories(claims / "folder.json");
  // Opening a FIFO for reading normally waits for a writer. There is none here, so a plain
  // blocking open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((claims / "fifo.json").c_str(), 0644), 0);
  EXPECT_FALSE(find_index_claim(dir / "lib", ".spaces/ws/fifo", "a"));
  EXPECT_FALSE(find_index_claim(dir / "lib", ".spaces/ws/folder", "a"));
  // The reader is also called directly, to show that it refuses a FIFO by itself and does not
  // depend on checks made by the lookup.
  EXPECT_FALSE(read_index_file(claims / "fifo.json"));
  EXPECT_FALSE(find_index_claim(dir / "missing-root", ".spaces/ws/x", "a"));
}

}  // namespace
}  // namespace velmor::library_store
