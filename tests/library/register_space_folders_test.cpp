// Registration of space folders for the reconcile of claims: the candidates of each requested
// workspace, the errors, the skipped workspaces, the claims from the identity index and the
// cloud skills by slug.
#include "library/register_space_folders.h"

#include <gtest/gtest.h>

#include "records/identity_index.h"
#include "skill/manifest.h"
#include "support/fixture_tree.h"

namespace velmor::library {
namespace {

namespace stdfs = std::filesystem;
using records::CloudReclaimSkill;
using records::CloudReclaimWorkspace;
using records::CloudWorkspaceType;
using velmor::testing::make_link;
using velmor::testing::set_mtime;
using velmor::testing::TempDir;
using velmor::testing::write_file;
using Texts = std::vector<std::string>;

// Sets just the two fields these tests look at; the rest keep their defaults.
CloudReclaimSkill cloud_skill(std::string id, std::string slug) {
  CloudReclaimSkill skill;
  skill.cloud_skill_id = std::move(id);
  skill.slug = std::move(slug);
  return skill;
}

CloudReclaimWorkspace workspace(std::string id, std::vector<CloudReclaimSkill> skills = {}) {
  return CloudReclaimWorkspace{std::move(id), CloudWorkspaceType::Team, std::move(skills)};
}

// Keeps the order of the result, so the comparisons also pin the order of candidates.
Texts folder_paths(const SpaceRegistrationWorkspace& space) {
  Texts out;
  for (const auto& folder : space.folders) out.push_back(folder.rel_path);
  return out;
}

// Each test gets its own temp directory. The library root below it is only a path until a test
// writes something there, and the test for an unresolvable root depends on that.
class RegisterSpaceFoldersTest : public ::testing::Test {
 protected:
  // known holds the rel_paths that already have records. The owner is fixed to "owner-1", so
  // claims of other owners must not turn up in a result.
  Result<SpaceRegistration> run(std::vector<CloudReclaimWorkspace> workspaces,
                                std::set<std::string> known = {}) {
    return register_space_folders(root, std::move(workspaces), known, "owner-1");
  }
  void skill(const std::string& rel, const std::string& text = "---\nname: N\n---\n") {
    write_file(root / rel / "SKILL.md", text);
  }
  // Must stay declared before root, whose initializer uses it; members are initialized in order of
  // declaration.
  TempDir dir;
  stdfs::path root = dir / "lib";
};

TEST_F(RegisterSpaceFoldersTest, CandidatesErrorsAndSkippedWorkspaces) {
  skill(".spaces/a/one");
  skill(".spaces/a/two");
  // This folder, like the three entries made next, gives neither a candidate nor an error: a dot
  // name, a folder without SKILL.md, a broken link and a plain file are all passed over.
  skill(".spaces/a/.hidden");
  stdfs::create_directories(root / ".spaces/a/no-skill-md");
  make_link(dir / "gone", root / ".spaces/a/broken");
  write_file(root / ".spaces/a/plain-file", "x");
  skill(".spaces/a/bad:name");
  skill(".spaces/a/unbuildable");
  // SKILL.md itself is fine here; the dangling link beside it makes the manifest fail, so the
  // folder ends up among the errors.
  make_link(dir / "gone", root / ".spaces/a/unbuildable/dangling");
  skill(".spaces/b/known");
  write_file(root / ".spaces/not-a-folder", "x");

  // The request order is mixed on purpose: workspaces and errors are expected sorted by workspace
  // id, with .hidden-ws before a, and a before not-a-folder. Skills c1 and c2 share the slug "s"
  // to test which one is kept.
  auto result = run({workspace("b", {cloud_skill("c1", "s"), cloud_skill("c2", "s"),
                                     cloud_skill("c3", "t")}),
                     workspace("missing"), workspace(".hidden-ws"), workspace("a"),
                     workspace("not-a-folder")},
                    {".spaces/b/known"});
  ASSERT_TRUE(result) << result.error().text;
  ASSERT_EQ(result->workspaces.size(), 2u);
  EXPECT_EQ(result->workspaces[0].workspace_id, "a");
  EXPECT_EQ(result->workspaces[0].workspace_type, CloudWorkspaceType::Team);
  EXPECT_EQ(folder_paths(result->workspaces[0]), (Texts{".spaces/a/one", ".spaces/a/two"}));
  EXPECT_EQ(result->workspaces[1].workspace_id, "b");
  // The only folder of b is already known, so no candidate remains. The workspace is still
  // returned, because its cloud skills are needed by slug.
  EXPECT_TRUE(result->workspaces[1].folders.empty());
  const auto& by_slug = result->workspaces[1].cloud_skills_by_slug;
  ASSERT_EQ(by_slug.size(), 2u);
  EXPECT_EQ(by_slug.at("s").cloud_skill_id, "c2");  // the later one of a slug
  EXPECT_EQ(by_slug.at("t").cloud_skill_id, "c3");
  // Only a workspace whose folder does not exist is skipped. One with an illegal id, or with a
  // file in the folder's place, is an error instead.
  EXPECT_EQ(result->skipped_workspaces, Texts{"missing"});

  const std::string real_root = stdfs::canonical(root).string();
  ASSERT_EQ(result->errors.size(), 4u);
  EXPECT_EQ(result->errors[0].message, "非法 workspace_id: .hidden-ws");
  EXPECT_EQ(result->errors[0].rel_path, std::nullopt);
  EXPECT_EQ(result->errors[1].message, "非法 slug: bad:name");
  // rel_path holds a full path for an illegal slug, but a path relative to the root for a failed
  // build, as in errors[2]. Errors about a whole workspace leave it empty, so readers must cope
  // with all three.
  EXPECT_EQ(result->errors[1].rel_path, real_root + "/.spaces/a/bad:name");
  EXPECT_TRUE(result->errors[2].message.starts_with("无法解析路径 " + real_root +
                                                     "/.spaces/a/unbuildable/dangling: "))
      << result->errors[2].message;
  EXPECT_EQ(result->errors[2].rel_path, ".spaces/a/unbuildable");
  EXPECT_TRUE(result->errors[3].message.starts_with("无法读取空间目录 " + real_root +
                                                     "/.spaces/not-a-folder: "))
      << result->errors[3].message;
  EXPECT_EQ(result->errors[3].rel_path, std::nullopt);
}

TEST_F(RegisterSpaceFoldersTest, TheRecordOfACandidate) {
  skill(".spaces/ws/pdf", "---\nname: PDF\nicon: 📄\n---\n");
  auto result = run({workspace("ws")});
  ASSERT_TRUE(result) << result.error().text;
  ASSERT_EQ(result->workspaces.size(), 1u);
  ASSERT_EQ(result->workspaces[0].folders.size(), 1u);
  const SpaceFolderCandidate& candidate = result->workspaces[0].folders[0];
  EXPECT_EQ(candidate.record.rel_path, ".spaces/ws/pdf");
  EXPECT_EQ(candidate.record.slug, "pdf");
  EXPECT_EQ(candidate.record.title, "PDF");
  EXPECT_EQ(candidate.record.icon, "📄");
  const auto manifest = skill::build_skill_manifest(root / ".spaces/ws/pdf");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(candidate.record.content_hash, manifest->content_hash);
  EXPECT_EQ(candidate.claim, std::nullopt);
}

TEST_F(RegisterSpaceFoldersTest, ModifiedAtIsTheLaterOfFolderAndSkillMd) {
  skill(".spaces/ws/newer-file");
  skill(".spaces/ws/newer-folder");
  // The times are set after all files are written, since creating an entry changes the folder's
  // own time. 1'700'000'000 is 22:13:20 UTC, so adding 100 seconds gives 22:15:00 and adding 200
  // gives 22:16:40.
  set_mtime(root / ".spaces/ws/newer-file/SKILL.md", 1'700'000'100, 500'000'000);
  set_mtime(root / ".spaces/ws/newer-file", 1'700'000'000, 0);
  set_mtime(root / ".spaces/ws/newer-folder/SKILL.md", 1'700'000'000, 0);
  set_mtime(root / ".spaces/ws/newer-folder", 1'700'000'200, 0);
  auto result = run({workspace("ws")});
  ASSERT_TRUE(result) << result.error().text;
  ASSERT_EQ(result->workspaces[0].folders.size(), 2u);
  // The half second appears as three digits; the folder below, with no fraction, has none in its
  // text.
  EXPECT_EQ(result->workspaces[0].folders[0].modified_at, "2023-11-14T22:15:00.500+00:00");
  EXPECT_EQ(result->workspaces[0].folders[1].modified_at, "2023-11-14T22:16:40+00:00");
}

TEST_F(RegisterSpaceFoldersTest, ClaimsComeFromTheIndexFileOfTheRelPath) {
  skill(".spaces/ws/claimed");
  skill(".spaces/ws/other-owner");
  skill(".spaces/ws/old-schema");
  records::IndexClaim claim;
  claim.owner_user_id = "owner-1";
  claim.library_skill_id = "lib";
  claim.cloud_skill_id = "cloud";
  claim.workspace_id = "ws";
  claim.updated_at = "2024-05-01T08:30:00+00:00";
  records::IndexClaim foreign = claim;
  foreign.owner_user_id = "owner-2";
  // An index file is found by workspace and folder name: .spaces/ws/claimed belongs to
  // claims/ws/claimed.json.
  const stdfs::path claims = root / ".velmor-index" / "claims" / "ws";
  write_file(claims / "claimed.json",
             records::serialize_index_file({1, ".spaces/ws/claimed", {foreign, claim}}));
  write_file(claims / "other-owner.json",
             records::serialize_index_file({1, ".spaces/ws/other-owner", {foreign}}));
  // The claim has the right owner, but the file's leading number is 2 instead of 1, which is
  // enough for it to be ignored.
  write_file(claims / "old-schema.json",
             records::serialize_index_file({2, ".spaces/ws/old-schema", {claim}}));
  auto result = run({workspace("ws")});
  ASSERT_TRUE(result) << result.error().text;
  const auto& folders = result->workspaces[0].folders;
  ASSERT_EQ(folders.size(), 3u);
  EXPECT_EQ(folders[0].rel_path, ".spaces/ws/claimed");
  EXPECT_EQ(folders[0].claim, claim);
  // Folders come in name order, so index 1 is old-schema and index 2 is other-owner.
  EXPECT_EQ(folders[1].claim, std::nullopt);
  EXPECT_EQ(folders[2].claim, std::nullopt);
}

TEST_F(RegisterSpaceFoldersTest, AnUnresolvableRootFailsTheCall) {
  // No skill() call came before, so the root does not exist. That fails the call as a whole
  // instead of adding an entry to errors.
  auto result = run({workspace("ws")});
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().text.starts_with("库目录不可用: ")) << result.error().text;
}

}  // namespace
}  // namespace velmor::library
