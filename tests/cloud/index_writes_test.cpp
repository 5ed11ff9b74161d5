// The write side of identity index files: the exact written text, updates and clears over files
// written here as literal texts, what counts as absent, links out of the claims folder, and no
// half-written file or stray temporary file whatever call fails.
#include "cloud/index_writes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "db/attribution_rows.h"
#include "library/space_world.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using records::CloudWorkspaceType;
using records::IndexClaim;
using velmor::testing::FaultyFileOps;
using velmor::testing::make_link;
using velmor::testing::names_with_prefix;
using velmor::testing::snapshot_tree;
using velmor::testing::TempDir;
using velmor::testing::write_file;

// Only the owner, cloud id and listing hash vary. The other values are the same literals that
// claim_text() spells out, so a change here needs the same change there: claim_of("a") must be
// written as claim_text("a").
IndexClaim claim_of(std::string owner, std::string cloud = "cloud-a",
                    std::optional<std::string> listing_hash = std::nullopt) {
  return IndexClaim{std::move(owner), "lib-1", std::move(cloud), "ws", CloudWorkspaceType::Team,
                    "v1", "h1", "v2", "h2", std::move(listing_hash), "2024-05-01T08:30:00+00:00"};
}

// Binary mode keeps line breaks as they are stored, since the tests compare texts byte for byte. A
// file that can't be opened gives "", so a test that must tell a missing file from an empty one
// has to ask stdfs::exists() too.
std::string read_text(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A claim as the writer lays it out inside the claims array.
std::string claim_text(const std::string& owner, const std::string& cloud = "cloud-a",
                       const std::string& listing_hash = "null") {
  // The listing hash is pasted in without quotes, so null works as the default and a real hash
  // must bring its own quotes, as "\"lh\"" does. Owner and cloud id go between quotes as they are,
  // so special characters in them must be passed already escaped.
  return "    {\n"
         "      \"ownerUserId\": \"" + owner + "\",\n"
         "      \"librarySkillId\": \"lib-1\",\n"
         "      \"cloudSkillId\": \"" + cloud + "\",\n"
         "      \"workspaceId\": \"ws\",\n"
         "      \"workspaceType\": \"team\",\n"
         "      \"baseVersion\": \"v1\",\n"
         "      \"baseHash\": \"h1\",\n"
         "      \"latestCloudVersion\": \"v2\",\n"
         "      \"latestCloudHash\": \"h2\",\n"
         "      \"listingHash\": " + listing_hash + ",\n"
         "      \"updatedAt\": \"2024-05-01T08:30:00+00:00\"\n"
         "    }";
}

// Claims appear in the order given, without sorting, so a caller lists them in the order it
// expects from the writer.
std::string file_text(const std::string& rel_path, const std::vector<std::string>& claims) {
  // An empty array closes on its own line as [], while a filled one is opened over several lines,
  // so the two need separate texts.
  if (claims.empty()) {
    return "{\n  \"schemaVersion\": 1,\n  \"relPath\": \"" + rel_path + "\",\n  \"claims\": []\n}";
  }
  std::string joined;
  // The separator goes before each claim except the first: two claims become first, comma and line
  // break, second, with no comma after the last.
  for (const std::string& claim : claims) joined += (joined.empty() ? "" : ",\n") + claim;
  return "{\n  \"schemaVersion\": 1,\n  \"relPath\": \"" + rel_path + "\",\n  \"claims\": [\n" +
         joined + "\n  ]\n}";
}

class IndexWritesTest : public ::testing::Test {
 protected:
  // Only the library folder is made, not .velmor-index, so a test can take the absence of that
  // folder as proof that nothing was written.
  void SetUp() override { stdfs::create_directories(root); }
  // Gives the index file for the skill path .spaces/space/name. The extension is appended, not
  // swapped, so a dot in the name survives: my.skill becomes my.skill.json.
  stdfs::path file(const std::string& space, const std::string& name) const {
    return root / ".velmor-index" / "claims" / space / (name + ".json");
  }
  TempDir dir;
  // Must stay declared after dir, because members are initialised in order of declaration and this
  // one is built from it. Being one level below dir leaves room for folders outside the library,
  // which the link tests need.
  stdfs::path root = dir / "lib";
};

TEST_F(IndexWritesTest, WrittenTextIsIndentedWithoutFinalLineBreak) {
  // Neither .velmor-index nor the space folder exists yet, so this also shows that the writer
  // creates the missing folders itself.
  ASSERT_TRUE(write_index_file(file("ws", "x"), records::IndexFile{1, ".spaces/ws/x", {}}));
  EXPECT_EQ(read_text(file("ws", "x")), file_text(".spaces/ws/x", {}));

  // Owner b is given before a and its cloud id holds a quote, so the expected text checks both the
  // sorting by owner and the JSON escaping.
  const records::IndexFile two{1, ".spaces/ws/x", {claim_of("b", "c\"b", "lh"), claim_of("a")}};
  ASSERT_TRUE(write_index_file(file("ws", "x"), two));
  EXPECT_EQ(read_text(file("ws", "x")),
            file_text(".spaces/ws/x", {claim_text("a"), claim_text("b", "c\\\"b", "\"lh\"")}));
  // The four entries are .velmor-index, claims, ws and x.json; a leftover temporary file beside
  // x.json would make five.
  EXPECT_EQ(snapshot_tree(root / ".velmor-index").size(), 4u) << "no temporary file is left";
}

// An update replaces the claim of the same owner, keeps those of other owners and sorts by owner,
// so b, a, ab ends as a, ab, b. A file with another schema version or broken JSON counts as no
// file, so b's claim in the version 2 case is lost.
TEST_F(IndexWritesTest, UpdateAddsReplacesAndOrdersClaims) {
  // Starting files as literal texts; "" means no file.
  const std::string v1_other = file_text(".spaces/old/x", {claim_text("b", "cloud-b")});
  // Updates run one after another, which is why "first" is gone once "second" is written for the
  // same owner. The relPath comes from the call and not from the file: .spaces/old/x turns into
  // .spaces/ws/x while b's claim stays.
  struct Case {
    const char* name;
    std::string before;
    std::vector<IndexClaim> updates;
    std::string want;
  } const cases[] = {
      {"missing file", "", {claim_of("a")}, file_text(".spaces/ws/x", {claim_text("a")})},
      {"same owner twice",
       "",
       {claim_of("a", "first"), claim_of("a", "second")},
       file_text(".spaces/ws/x", {claim_text("a", "second")})},
      {"owners b, a, ab",
       "",
       {claim_of("b"), claim_of("a"), claim_of("ab")},
       file_text(".spaces/ws/x", {claim_text("a"), claim_text("ab"), claim_text("b")})},
      {"other owner kept, relPath set",
       v1_other,
       {claim_of("a")},
       file_text(".spaces/ws/x", {claim_text("a"), claim_text("b", "cloud-b")})},
      {"schema version 2 replaced",
       "{\"schemaVersion\": 2, \"relPath\": \"r\", \"claims\": [" + claim_text("b") + "]}",
       {claim_of("a")},
       file_text(".spaces/ws/x", {claim_text("a")})},
      {"not JSON replaced", "{\"schemaVersion\": 1,", {claim_of("a")},
       file_text(".spaces/ws/x", {claim_text("a")})},
      {"claim without listingHash read back as null",
       "{\"schemaVersion\":1,\"relPath\":\"r\",\"claims\":[{\"ownerUserId\":\"b\","
       "\"librarySkillId\":\"lib-1\",\"cloudSkillId\":\"cloud-a\",\"workspaceId\":\"ws\","
       "\"workspaceType\":\"team\",\"baseVersion\":\"v1\",\"baseHash\":\"h1\","
       "\"latestCloudVersion\":\"v2\",\"latestCloudHash\":\"h2\",\"extra\":[1],"
       "\"updatedAt\":\"2024-05-01T08:30:00+00:00\"}]}",
       {claim_of("a")},
       file_text(".spaces/ws/x", {claim_text("a"), claim_text("b")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case that starts with no file would see the result of the case before it.
    stdfs::remove_all(root / ".velmor-index");
    if (!c.before.empty()) write_file(file("ws", "x"), c.before);
    for (const IndexClaim& claim : c.updates) {
      auto updated = update_index_entry(root, ".spaces/ws/x", claim);
      ASSERT_TRUE(updated) << updated.error().text;
    }
    EXPECT_EQ(read_text(file("ws", "x")), c.want);
    EXPECT_EQ(names_with_prefix(file("ws", "x").parent_path(), "x.tmp-").size(), 0u);
  }
}

// An index file exists only for exactly .spaces, a space and a name. Too few or too many parts, an
// empty part, "..", a backslash or another letter case all make the call succeed without doing
// anything.
TEST_F(IndexWritesTest, RelPathsWithoutAnIndexFileTouchNothing) {
  for (const char* rel_path : {"demo", ".spaces/ws", ".spaces/ws/a/b", ".spaces/ws/a/",
                               ".spaces//a", ".spaces/ws/..", ".spaces/ws/a\\b", ".Spaces/ws/a"}) {
    SCOPED_TRACE(rel_path);
    EXPECT_TRUE(update_index_entry(root, rel_path, claim_of("a")));
    EXPECT_TRUE(clear_index_entry(root, rel_path, "a"));
    // Looks at the top index folder, so even an empty folder created on the way would fail the
    // test.
    EXPECT_FALSE(stdfs::exists(root / ".velmor-index"));
  }
}

// Clearing rewrites the file only if the owner has a claim in it and others remain, and deletes it
// when none remain. Unlike an update, it keeps the stored relPath and leaves files it can't accept
// as they are.
TEST_F(IndexWritesTest, ClearDropsOneOwner) {
  const std::string two = file_text(".spaces/old/x", {claim_text("a"), claim_text("b")});
  // The trailing blanks in the case of owner c would vanish if the file were parsed and written
  // again, so they prove that it was not touched. An x in the same place makes the text invalid
  // JSON, and then even a's existing claim stays.
  struct Case {
    const char* name;
    std::string before;
    const char* owner;
    std::string want;  // "" for no file
  } const cases[] = {
      {"only claim: file deleted", file_text(".spaces/ws/x", {claim_text("a")}), "a", ""},
      {"one of two: stored relPath kept", two, "a",
       file_text(".spaces/old/x", {claim_text("b")})},
      {"owner without claim: byte for byte", two + "\n\t ", "c", two + "\n\t "},
      {"two claims of one owner both go", file_text("r", {claim_text("a"), claim_text("a")}),
       "a", ""},
      {"schema version 2 untouched", "{\"schemaVersion\": 2, \"relPath\": \"r\"}", "a",
       "{\"schemaVersion\": 2, \"relPath\": \"r\"}"},
      {"trailing text untouched", two + "x", "a", two + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(file("ws", "x"), c.before);
    auto cleared = clear_index_entry(root, ".spaces/ws/x", c.owner);
    ASSERT_TRUE(cleared) << cleared.error().text;
    // A deleted file is mapped to "", the value that the cases use for no file.
    EXPECT_EQ(stdfs::exists(file("ws", "x")) ? read_text(file("ws", "x")) : "", c.want);
    EXPECT_TRUE(stdfs::is_directory(file("ws", "x").parent_path())) << "folders stay";
  }
}

TEST_F(IndexWritesTest, HugeTruncatedAndDeeplyNestedFilesCountAsAbsent) {
  const std::string valid = file_text(".spaces/ws/x", {claim_text("b")});
  std::string huge = valid;
  // The blanks go in before the closing brace, so the text remains valid JSON with b's claim in it
  // and only its size can be the reason for ignoring it.
  huge.insert(huge.size() - 1, std::string(library_store::kMaxIndexFileBytes, ' '));
  std::string nested = "{\"schemaVersion\": 1, \"relPath\": \"r\", \"deep\": ";
  // The brackets are balanced, so depth alone is the trouble: a reader that recurses once per
  // level could run out of stack here.
  nested += std::string(100'000, '[') + std::string(100'000, ']') + "}";
  for (const std::string& content : {huge, valid.substr(0, valid.size() / 2), nested}) {
    write_file(file("ws", "x"), content);
    EXPECT_FALSE(library_store::find_index_claim(root, ".spaces/ws/x", "b"));
    // Clearing has to come before the update below, which replaces the content that this step must
    // leave alone.
    ASSERT_TRUE(clear_index_entry(root, ".spaces/ws/x", "b"));
    EXPECT_EQ(read_text(file("ws", "x")), content) << "left as it was";
    ASSERT_TRUE(update_index_entry(root, ".spaces/ws/x", claim_of("a")));
    EXPECT_EQ(read_text(file("ws", "x")), file_text(".spaces/ws/x", {claim_text("a")}));
  }
  // Just under the limit still counts.
  std::string large = valid;
  // The padding brings the text to exactly kMaxIndexFileBytes, valid.size() plus the difference,
  // so a file of the limit's own size is still read.
  large.insert(large.size() - 1,
               std::string(library_store::kMaxIndexFileBytes - valid.size(), ' '));
  write_file(file("ws", "x"), large);
  EXPECT_TRUE(library_store::find_index_claim(root, ".spaces/ws/x", "b"));
}

TEST_F(IndexWritesTest, LinksOutOfTheClaimsFolderAreNeitherReadNorWrittenThrough) {
  // The outside file holds a claim of b, so reading through a link would show up as b in the
  // updated file.
  const std::string outside_text = file_text(".spaces/ws/x", {claim_text("b")});
  write_file(dir / "outside" / "x.json", outside_text);
  // A file link out: its claims are not carried over, and the link itself is replaced.
  make_link(dir / "outside" / "x.json", file("ws", "x"));
  ASSERT_TRUE(update_index_entry(root, ".spaces/ws/x", claim_of("a")));
  EXPECT_EQ(read_text(file("ws", "x")), file_text(".spaces/ws/x", {claim_text("a")}));
  // The new file takes the place of the link itself. Writing through the link would have kept it
  // and changed the outside file.
  EXPECT_FALSE(stdfs::is_symlink(file("ws", "x")));
  EXPECT_EQ(read_text(dir / "outside" / "x.json"), outside_text);

  // A space folder linked out: nothing read, cleared or written there.
  make_link(dir / "outside", root / ".velmor-index" / "claims" / "ws2");
  const auto before = snapshot_tree(dir / "outside");
  // Clearing treats the linked folder as having no index file and succeeds, whereas the update
  // below must fail because it has nowhere to write.
  EXPECT_TRUE(clear_index_entry(root, ".spaces/ws2/x", "b"));
  auto refused = update_index_entry(root, ".spaces/ws2/x", claim_of("a"));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().text.starts_with(
      "无法创建索引目录 " + (stdfs::canonical(root) / ".velmor-index/claims/ws2").string() + ": "))
      << refused.error().text;
  EXPECT_EQ(snapshot_tree(dir / "outside"), before);

  // A link that stays inside is followed.
  write_file(file("real", "y"), outside_text);
  make_link(file("real", "y"), file("ws3", "x"));
  ASSERT_TRUE(clear_index_entry(root, ".spaces/ws3/x", "b"));
  // exists() follows a link and is_symlink() looks at the entry itself, so both are needed to show
  // that nothing is left under this name.
  EXPECT_FALSE(stdfs::exists(file("ws3", "x")) || stdfs::is_symlink(file("ws3", "x")));
  EXPECT_TRUE(stdfs::exists(file("real", "y"))) << "only the link is removed";
}

// The outcome is all or nothing: success means the complete new text with both claims, failure
// means the old text unchanged, and neither may leave a temporary file.
TEST_F(IndexWritesTest, AnyFailingCallLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old_text = file_text(".spaces/ws/x", {claim_text("b")});
  velmor::testing::sweep_faults([&](FaultyFileOps& ops) {
    // Each run gets its own folder, since a file already updated by an earlier run would spoil the
    // comparison with the old text.
    TempDir fresh;
    const stdfs::path lib = fresh / "lib";
    const stdfs::path path = lib / ".velmor-index/claims/ws/x.json";
    write_file(path, old_text);
    auto updated = update_index_entry(lib, ".spaces/ws/x", claim_of("a"), ops);
    const std::string now = read_text(path);
    if (updated) {
      EXPECT_EQ(now, file_text(".spaces/ws/x", {claim_text("a"), claim_text("b")}));
    } else {
      EXPECT_EQ(now, old_text);
      EXPECT_TRUE(updated.error().text.starts_with("无法")) << updated.error().text;
    }
    EXPECT_EQ(names_with_prefix(path.parent_path(), "x.tmp-"), std::vector<std::string>{});
  });
}

TEST_F(IndexWritesTest, FailureTextsNameThePathAndTheTemporarySibling) {
  FaultyFileOps ops;
  // The callback returns an error number to make a call fail and nullopt to let it through, so
  // folder creation still works and the write is the first step to fail.
  ops.fail_when([](const velmor::testing::FileCall& call) -> std::optional<int> {
    if (call.op == "write_file") return EACCES;
    return std::nullopt;
  });
  auto refused = update_index_entry(root, ".spaces/ws-1/my.skill", claim_of("a"), ops);
  ASSERT_FALSE(refused);
  // Messages carry the resolved library path, so the expected text needs canonical() in case the
  // temporary folder is itself reached through a link.
  const stdfs::path folder = stdfs::canonical(root) / ".velmor-index/claims/ws-1";
  EXPECT_TRUE(refused.error().text.starts_with("无法写入索引临时文件 " + (folder / "my.skill.tmp-").string()))
      << refused.error().text;

  FaultyFileOps renames;
  // Here the temporary file has already been written when the rename fails, so the message names
  // the final file and the check for leftovers tests the clean-up.
  renames.fail_when([](const velmor::testing::FileCall& call) -> std::optional<int> {
    if (call.op == "rename") return EXDEV;
    return std::nullopt;
  });
  refused = update_index_entry(root, ".spaces/ws-1/my.skill", claim_of("a"), renames);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().text.starts_with("无法替换索引文件 " + (folder / "my.skill.json").string() + ": "))
      << refused.error().text;
  EXPECT_EQ(names_with_prefix(folder, "my.skill.tmp-").size(), 0u);

  // A plain file stands where the parent folder should be, so creating the folder fails without
  // any injected fault.
  write_file(dir / "file", "");
  auto no_folder = write_index_file(dir / "file" / "x.json", records::IndexFile{});
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().text.starts_with("无法创建索引目录 " + (dir / "file").string() + ": "));
  // The root path has no file name and is its own parent_path(), so it gets a message of its own.
  EXPECT_EQ(write_index_file("/", records::IndexFile{}).error().text, "索引路径缺少父目录");

  // The file holds a single claim, so clearing it takes the delete path and reaches the failing
  // unlink.
  write_file(file("ws", "y"), file_text("r", {claim_text("a")}));
  FaultyFileOps unlinks;
  unlinks.fail_when([](const velmor::testing::FileCall& call) -> std::optional<int> {
    if (call.op == "unlink") return EACCES;
    return std::nullopt;
  });
  auto kept = clear_index_entry(root, ".spaces/ws/y", "a", unlinks);
  ASSERT_FALSE(kept);
  EXPECT_TRUE(kept.error().text.starts_with(
      "无法清理索引文件 " + (stdfs::canonical(root) / ".velmor-index/claims/ws/y.json").string() + ": "));
}

class RecordIndexClaimTest : public ::testing::Test, public library::testing::SpaceWorld {};

TEST_F(RecordIndexClaimTest, CopiesTheOwnersAttributionOrWritesNothing) {
  const std::string id = add_skill(".spaces/ws/x");
  // A skill without an attribution and an unknown skill id are both successes that write nothing.
  ASSERT_TRUE(record_index_claim(db(), root(), id, "u1"));
  ASSERT_TRUE(record_index_claim(db(), root(), "unknown", "u1"));
  EXPECT_FALSE(stdfs::exists(root() / ".velmor-index")) << "no attribution, no file";

  attribute(id, "u1", "ws");
  // The hash is stored before the claim is recorded, because recording copies the attribution as
  // it stands at that moment.
  ASSERT_TRUE(db::set_attribution_listing_hash(db(), id, "u1", "lh"));
  ASSERT_TRUE(record_index_claim(db(), root(), id, "u1"));
  const auto file = library_store::read_index_file(root() / ".velmor-index/claims/ws/x.json");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->rel_path, ".spaces/ws/x");
  ASSERT_EQ(file->claims.size(), 1u);
  const IndexClaim& claim = file->claims[0];
  EXPECT_EQ(claim.owner_user_id, "u1");
  EXPECT_EQ(claim.library_skill_id, id);
  EXPECT_EQ(claim.cloud_skill_id, "cloud-" + id + "-u1-ws");
  EXPECT_EQ(claim.workspace_type, CloudWorkspaceType::Team);
  // Joined in order as base version, base hash, latest version and latest hash: the base and
  // latest pairs are equal here.
  EXPECT_EQ(claim.base_version + claim.base_hash + claim.latest_cloud_version +
                claim.latest_cloud_hash,
            "v1hashv1hash");
  EXPECT_EQ(claim.listing_hash, "lh");
  EXPECT_TRUE(library::testing::is_rfc3339_utc(claim.updated_at)) << claim.updated_at;

  const std::string flat = add_skill("flat");
  attribute(flat, "u1", "ws");
  ASSERT_TRUE(record_index_claim(db(), root(), flat, "u1"));
  // The three entries are claims, ws and x.json from the first skill, so the flat one added
  // nothing although it has an attribution too.
  EXPECT_EQ(snapshot_tree(root() / ".velmor-index/claims").size(), 3u) << "flat skills have none";
}

}  // namespace
}  // namespace velmor::cloud
