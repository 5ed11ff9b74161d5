// Refreshing one owner's identity index: a claims folder of literal files (the owner's, other
// owners', stale, unrelated, of another version, linked in loops and out of the folder) before
// and after, the shared updatedAt, a write failure midway, and the walk itself.
#include "cloud/index_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cloud/claims_world.h"
#include "library_store/index_files.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/tree_snapshot.h"

namespace velmor::cloud {
namespace {

namespace stdfs = std::filesystem;
using velmor::testing::make_link;
using velmor::testing::snapshot_tree;
using velmor::testing::write_file;

// Refreshes the claims folder for one owner and compares it with the database links and with its
// content before. ClaimsWorld supplies the database, the library root and helpers that add skills,
// links and index files; claim_text() and file_of() write files by hand, independent of the code
// under test. A refresh first writes the owner's entries and then prunes claims without a link,
// and the failure test relies on that order. The last test runs the folder walk alone.
std::string claim_text(const std::string& owner) {
  return R"({"ownerUserId": ")" + owner +
         R"(", "librarySkillId": "l", "cloudSkillId": "c", "workspaceId": "ws", )"
         R"("workspaceType": "personal", "baseVersion": "b", "baseHash": "bh", )"
         R"("latestCloudVersion": "l", "latestCloudHash": "lh", "updatedAt": "2020-01-01T00:00:00+00:00"})";
}

// Claims differ in the owner alone, and their cloudSkillId is "c", so a claim rewritten from the
// database, such as "cs-a", can be told from one left as it was. Two owners give two objects with
// one ", " between them; an empty list gives "claims": [].
std::string file_of(const std::string& rel_path, std::initializer_list<const char*> owners,
                    int version = 1) {
  std::string claims;
  for (const char* owner : owners) claims += (claims.empty() ? "" : ", ") + claim_text(owner);
  return "{\"schemaVersion\": " + std::to_string(version) + ", \"relPath\": \"" + rel_path +
         "\", \"claims\": [" + claims + "]}";
}

// A file that cannot be read gives an empty list, just like one without claims, so a test that
// must tell them apart reads the file itself.
std::vector<std::string> owners_in(const stdfs::path& file) {
  std::vector<std::string> owners;
  if (const auto content = library_store::read_index_file(file)) {
    for (const auto& claim : content->claims) owners.push_back(claim.owner_user_id);
  }
  return owners;
}

class IndexRefreshTest : public ::testing::Test, public testing::ClaimsWorld {
 protected:
  // b is linked by both owners, which shows whether a refresh for one writes the other's claim.
  // flat lies outside .spaces and gets no index file although u1 is linked to it.
  void SetUp() override {
    const std::string a = add_skill(".spaces/ws/a");
    const std::string b = add_skill(".spaces/ws/b");
    const std::string flat = add_skill("flat");
    const std::string c = add_skill(".spaces/ws2/c");
    link(a, "u1", "cs-a");
    link(b, "u1", "cs-b");
    link(b, "u2", "cs-b2");
    link(flat, "u1", "cs-flat");
    link(c, "u2", "cs-c");
    // Distinct times give a fixed order by created_at, a, b, flat, c, however fast the rows were
    // inserted.
    for (const auto& [id, time] : {std::pair{a, "1"}, {b, "2"}, {flat, "3"}, {c, "4"}}) {
      ASSERT_TRUE(db().execute("UPDATE library_skills SET created_at = ?2 WHERE id = ?1", id,
                               std::string(time)));
    }
  }
  stdfs::path claims() const { return root() / ".velmor-index" / "claims"; }
  // The claims folder before a refresh, every file written as a literal text.
  void write_claims_folder() {
    write_index("ws", "a", file_of(".spaces/ws/a", {"u1"}));
    write_index("ws", "stale-only", file_of(".spaces/ws/stale-only", {"u1"}));
    // The file name and its relPath differ on purpose: pruning has to keep the stored relPath and
    // not derive it from the name.
    write_index("ws", "stale-two", file_of(".spaces/ws/old-name", {"u1", "u2"}));
    write_index("ws2", "c", file_of(".spaces/ws2/c", {"u2"}));
    write_index("ws", "v2", file_of(".spaces/ws/v2", {"u1"}, 2));
    write_file(claims() / "ws" / "not-json.json", "not json");
    write_file(claims() / "ws" / "x.JSON", file_of("x", {"u1"}));
    write_file(claims() / "ws" / "a.tmp-0000", file_of(".spaces/ws/a", {"u1"}));
    write_file(claims() / "deep" / "er" / "d.json", file_of("d", {"u1"}));
    // Trailing spaces leave the JSON valid, so it is the size alone that puts this file out of
    // reach.
    write_file(claims() / "huge.json",
               file_of("h", {"u1"}) + std::string(library_store::kMaxIndexFileBytes, ' '));
    // Loops: a folder linked to the claims folder itself and one linked to its own parent.
    make_link(claims(), claims() / "loop");
    // A relative link resolves from the folder that holds it, so up leads from deep/er to deep.
    make_link("..", claims() / "deep" / "er" / "up");
    // Out of the folder: a linked folder and a linked file, each holding only u1's claim.
    write_file(home() / "outside" / "o.json", file_of("o", {"u1"}));
    // If the refresh followed these links, it would find a stale claim of u1 and remove a file
    // outside the library.
    make_link(home() / "outside", claims() / "out");
    make_link(home() / "outside" / "o.json", claims() / "ws" / "out-file.json");
  }
};

TEST_F(IndexRefreshTest, TheOwnersFilesFollowTheDatabaseAndNothingElseChanges) {
  write_claims_folder();
  const auto before = snapshot_tree(claims());
  const auto outside = snapshot_tree(home() / "outside");
  ASSERT_TRUE(refresh_library_identity_index(db(), root(), "u1"));
  const auto after = snapshot_tree(claims());

  EXPECT_EQ(owners_in(index_file("ws", "a")), std::vector<std::string>{"u1"});
  // The file on disk had "c" here, so this value shows that it was rewritten from the database.
  EXPECT_EQ(library_store::read_index_file(index_file("ws", "a"))->claims[0].cloud_skill_id,
            "cs-a");
  EXPECT_EQ(owners_in(index_file("ws", "b")), (std::vector<std::string>{"u1"}))
      << "u2's link is in the database only; the refresh writes u1's claim";
  // u1's claim was the only one in each of these files, so removing it removes the file. In
  // stale-two u2's claim remains, and with it the file.
  EXPECT_FALSE(after.contains("ws/stale-only.json"));
  EXPECT_FALSE(after.contains("deep/er/d.json"));
  EXPECT_TRUE(after.contains("deep/er")) << "folders are never deleted";
  const auto two = library_store::read_index_file(index_file("ws", "stale-two"));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->rel_path, ".spaces/ws/old-name");
  EXPECT_EQ(owners_in(index_file("ws", "stale-two")), std::vector<std::string>{"u2"});
  EXPECT_FALSE(stdfs::exists(claims() / "flat.json"));

  // Untouched byte for byte: another owner's file, another version, not JSON, not *.json,
  // a temporary file, a huge file, the link loops, and everything the links lead out to.
  for (const char* path : {"ws2/c.json", "ws/v2.json", "ws/not-json.json", "ws/x.JSON",
                           "ws/a.tmp-0000", "huge.json", "loop", "deep/er/up", "out",
                           "ws/out-file.json"}) {
    SCOPED_TRACE(path);
    // at() throws for a missing key, so a path that is absent from both snapshots fails the test
    // and does not pass as equal.
    EXPECT_EQ(after.at(path), before.at(path));
  }
  EXPECT_EQ(snapshot_tree(home() / "outside"), outside);
}

TEST_F(IndexRefreshTest, AnOwnerWithoutLinksLosesEveryClaim) {
  write_claims_folder();
  // Replaces the file written just before with one that also claims c for u3, who has no link in
  // the database.
  write_index("ws2", "c", file_of(".spaces/ws2/c", {"u2", "u3"}));
  const auto before = snapshot_tree(claims());
  ASSERT_TRUE(refresh_library_identity_index(db(), root(), "u3"));
  auto after = snapshot_tree(claims());
  EXPECT_EQ(owners_in(index_file("ws2", "c")), std::vector<std::string>{"u2"});
  // The one file that may change is taken out of both snapshots; the rest must be equal, including
  // u1's stale files, which a refresh for u3 has to leave.
  after.erase("ws2/c.json");
  auto unchanged = before;
  unchanged.erase("ws2/c.json");
  EXPECT_EQ(after, unchanged);
}

TEST_F(IndexRefreshTest, ARunStampsOneTimeAndASecondRunChangesOnlyTheTime) {
  ASSERT_TRUE(refresh_library_identity_index(db(), root(), "u2"));
  const auto b = library_store::read_index_file(index_file("ws", "b"));
  const auto c = library_store::read_index_file(index_file("ws2", "c"));
  ASSERT_TRUE(b && c);
  EXPECT_TRUE(library::testing::is_rfc3339_utc(b->claims[0].updated_at));
  // b and c lie in different workspaces, so equal times mean that the time is taken once per run
  // and not once per file.
  EXPECT_EQ(b->claims[0].updated_at, c->claims[0].updated_at);

  auto entries = collect_identity_entries(db(), "u2");
  ASSERT_TRUE(entries);
  // Two real runs could get the same time, so a fixed one is set here to make the second write
  // visible.
  for (auto& entry : *entries) entry.claim.updated_at = "2030-01-01T00:00:00+00:00";
  ASSERT_TRUE(refresh_identity_index(root(), "u2", *entries));
  auto b_again = library_store::read_index_file(index_file("ws", "b"));
  ASSERT_TRUE(b_again);
  EXPECT_EQ(b_again->claims[0].updated_at, "2030-01-01T00:00:00+00:00");
  // With the first time put back, comparing the whole content shows that nothing else changed.
  b_again->claims[0].updated_at = b->claims[0].updated_at;
  EXPECT_EQ(*b_again, *b);
}

TEST_F(IndexRefreshTest, AFailedWriteEndsTheRefreshBeforeAnyPruning) {
  const std::string third = add_skill(".spaces/ws/z");
  link(third, "u1", "cs-z");
  write_index("ws", "stale-only", file_of(".spaces/ws/stale-only", {"u1"}));
  velmor::testing::FaultyFileOps ops;
  ops.fail_when([](const velmor::testing::FileCall& call) -> std::optional<int> {
    // Index files are written under a temporary name first, so b.json is stopped at its b.tmp-
    // file. a.json comes earlier and is complete; z.json comes later and is not begun.
    if (call.op == "write_file" && call.path.filename().string().starts_with("b.tmp-")) {
      return ENOSPC;
    }
    return std::nullopt;
  });
  auto refreshed = refresh_library_identity_index(db(), root(), "u1", ops);
  ASSERT_FALSE(refreshed);
  EXPECT_TRUE(refreshed.error().text.starts_with("无法写入索引临时文件 ")) << refreshed.error().text;
  EXPECT_TRUE(stdfs::exists(index_file("ws", "a")));
  EXPECT_FALSE(stdfs::exists(index_file("ws", "b")));
  EXPECT_FALSE(stdfs::exists(index_file("ws", "z")));
  // The stale file is still there because pruning waits until the writes have succeeded.
  EXPECT_TRUE(stdfs::exists(index_file("ws", "stale-only")));

  // A deletion that fails ends it with its own text.
  velmor::testing::FaultyFileOps unlinks;
  unlinks.fail_when([](const velmor::testing::FileCall& call) -> std::optional<int> {
    return call.op == "unlink" ? std::optional<int>(EACCES) : std::nullopt;
  });
  // The writes now pass and the first deletion fails. z.json exists afterwards, so a failed
  // pruning does not take back what was written.
  refreshed = refresh_library_identity_index(db(), root(), "u1", unlinks);
  ASSERT_FALSE(refreshed);
  EXPECT_EQ(refreshed.error().text.rfind("无法清理索引文件 " +
                                             (real_root() / ".velmor-index/claims/ws/stale-only.json")
                                                 .string(),
                                         0),
            0u)
      << refreshed.error().text;
  EXPECT_TRUE(stdfs::exists(index_file("ws", "z")));
}

TEST_F(IndexRefreshTest, AMissingClaimsFolderIsMadeForTheEntries) {
  ASSERT_FALSE(stdfs::exists(claims()));
  ASSERT_TRUE(refresh_library_identity_index(db(), root(), "u1"));
  // flat adds nothing to the count, although it is one of u1's three links.
  EXPECT_EQ(snapshot_tree(claims()).size(), 4u) << "the folder, ws, a.json and b.json";
  stdfs::remove_all(root());
  // With no entries to write and no folder to prune, a missing root is no error.
  EXPECT_TRUE(refresh_library_identity_index(db(), root(), "nobody"));
}

TEST(WalkFilesRecursiveTest, FindsEachJsonFileOnceAndNeverLeavesTheFolder) {
  velmor::testing::TempDir dir;
  const stdfs::path top = stdfs::canonical(dir.path()) / "claims";
  write_file(top / "a.json", "");
  write_file(top / "s" / "b.json", "");
  write_file(top / "s" / "t" / "c.json", "");
  // A leading dot starts a name and not an extension, so .json has none and is not listed;
  // d.json.bak ends in .bak, and folder.json is a folder.
  write_file(top / "s" / ".json", "");
  write_file(top / "s" / "d.json.bak", "");
  stdfs::create_directories(top / "s" / "folder.json");
  make_link(top / "s", top / "alias");                   // the same folder twice
  make_link(top, top / "s" / "t" / "loop");               // back to the top
  make_link(top / "a.json", top / "s" / "alias.json");    // the same file twice
  make_link(top / "gone", top / "dangling.json");
  write_file(dir / "outside" / "e.json", "");
  make_link(dir / "outside", top / "out");
  make_link(dir / "outside" / "e.json", top / "s" / "e.json");  // listed; readers refuse it
  std::vector<stdfs::path> found;
  walk_files_recursive(top, top, found);
  // Whichever path reaches a file first lists it; what it leads to is listed once.
  std::vector<std::string> reached;
  for (const auto& path : found) {
    EXPECT_TRUE(path.string().starts_with(top.string() + "/")) << path;
    EXPECT_EQ(path.string().find("/out/"), std::string::npos) << path;
    // b.json may be found as s/b.json or as alias/b.json, depending on the order of the folder.
    // Resolving and sorting makes the result independent of that, and still shows a file listed
    // twice as a duplicate. A listed dangling link would make canonical() throw.
    reached.push_back(stdfs::canonical(path).lexically_relative(dir.path()).string());
  }
  std::sort(reached.begin(), reached.end());
  EXPECT_EQ(reached, (std::vector<std::string>{"claims/a.json", "claims/s/b.json",
                                               "claims/s/t/c.json", "outside/e.json"}));

  std::vector<stdfs::path> none;
  walk_files_recursive(top / "missing", top, none);
  // The start itself is held to the boundary in the second argument: out leads outside top, so
  // nothing is listed.
  walk_files_recursive(top / "out", top, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace velmor::cloud
