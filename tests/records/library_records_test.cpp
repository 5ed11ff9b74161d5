// JSON forms of the library records, against texts written out by hand: key order, nulls, empty
// arrays, the library skill's converted times and every other time left as stored.
#include "records/library_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "records/record_write.h"

namespace velmor::records {
namespace {

// The two times have different stored forms, which drives the conversion: "2024-05-01 10:20:30"
// must come out as "2024-05-01T10:20:30Z", while the one that already has a T and an offset is
// left as it is.
records::LibrarySkillRecord full_skill() {
  records::LibrarySkillRecord s;
  s.id = "skill-1";
  s.slug = "pdf";
  s.rel_path = ".spaces/ws-1/pdf";
  s.title = "PDF 工具";
  s.description = "Reads \"PDF\" files";
  s.version = "2.0.0";
  s.icon = "local:abc";
  s.icon_blob_ref = "blob:icon";
  s.icon_source = IconSource::Custom;
  s.content_hash = "c0ffee";
  // This is stored as text, so it is written as an escaped string and not as a nested object.
  s.manifest_json = R"({"rootPath":"/lib/pdf","files":[]})";
  s.display_name = "PDF 工具";
  s.display_description = "Reads \"PDF\" files";
  // Left empty although version is set, which shows that the writer does not fill one from the
  // other.
  s.display_version = std::nullopt;
  s.tags = {"docs", "office"};
  s.created_at = "2024-05-01 10:20:30";
  s.updated_at = "2024-05-02T08:00:00+00:00";
  return s;
}

// The values are given by position and nearly all are texts, so swapping two of them would still
// compile. Distinct values such as v1, h1, v2 and h2 make a swap visible in the JSON. The empty
// one lands in listingHash.
records::AttributionRecord attribution() {
  return {"skill-1",
          "user-1",
          "cloud-1",
          "ws-1",
          CloudWorkspaceType::Creator,
          "v1",
          "h1",
          "v2",
          "h2",
          std::nullopt,
          "2024-05-01 10:20:30",
          "2024-05-03 01:02:03"};
}

// Together with project_copy this covers most nullable keys both ways: agentInstanceId, toolType
// and fallbackReason are set here and null there, projectRoot and lastError the reverse. projectId
// stays null in both.
records::DeploymentRecord agent_copy() {
  records::DeploymentRecord d;
  d.id = "dep-1";
  d.library_skill_id = "skill-1";
  d.target_path = "/home/u/.claude/skills/pdf";
  d.scope = DeploymentScope::AgentGlobal;
  d.agent_instance_id = "claude-code";
  d.tool_type = "claude-code";
  d.mode = DeploymentMode::Copy;
  d.deployed_hash = "c0ffee";
  d.health_status = DeploymentHealth::LocallyModified;
  d.fallback_reason = "symlink_failed: x; junction_failed: y";
  // The same stored form that the skill has converted. In a deployment it must come out unchanged,
  // with its blank and without a Z.
  d.last_checked_at = "2024-05-01 10:20:30";
  d.created_at = "2024-05-01 10:20:30";
  d.updated_at = "2024-05-01T10:20:30+00:00";
  return d;
}

records::DeploymentRecord project_copy() {
  records::DeploymentRecord d;
  d.id = "dep-2";
  d.library_skill_id = "skill-1";
  d.target_path = "/work/app/.claude/skills/pdf";
  d.scope = DeploymentScope::Project;
  d.project_root = "/work/app";
  d.mode = DeploymentMode::Copy;
  d.deployed_hash = "c0ffee";
  d.health_status = DeploymentHealth::TargetMissing;
  d.last_error = "目标不存在";
  // These are not times at all. They must still pass through untouched, which would fail if the
  // writer tried to parse a deployment's times.
  d.last_checked_at = "t1";
  d.created_at = "t2";
  d.updated_at = "t3";
  return d;
}

// Held without braces so that a list item can continue with its own keys after these, and a skill
// written alone can just be wrapped. The order here is the order the writer must use.
const std::string kFullSkillKeys =
    R"("id":"skill-1","slug":"pdf","relPath":".spaces/ws-1/pdf","title":"PDF 工具",)"
    R"("description":"Reads \"PDF\" files","version":"2.0.0","icon":"local:abc",)"
    R"("iconBlobRef":"blob:icon","iconSource":"custom","contentHash":"c0ffee",)"
    R"("manifestJson":"{\"rootPath\":\"/lib/pdf\",\"files\":[]}","displayName":"PDF 工具",)"
    R"("displayDescription":"Reads \"PDF\" files","displayVersion":null,)"
    R"("tags":["docs","office"],"createdAt":"2024-05-01T10:20:30Z",)"
    R"("updatedAt":"2024-05-02T08:00:00+00:00")";

// The skill's keys are written flat at the start of the item, followed by the item's own. The
// attribution and the deployments are nested objects, and their times keep the stored form
// although the skill's createdAt is converted.
TEST(LibraryRecordsTest, FullListItem) {
  LibrarySkillListItem item;
  item.skill = full_skill();
  item.attribution = attribution();
  item.attribution_workspace_ids = {"ws-1", "ws-2"};
  item.action_state = ActionState::CanUpdate;
  item.listing_sync_state = ListingSyncState::Stale;
  item.source = LibrarySkillSource::Team;
  item.library_path = "/home/u/.agents/skills/.spaces/ws-1/pdf";
  item.created_at_ms = 1714558830000;
  // The largest unsigned 64-bit value. A writer that went through a signed type would print -1
  // here, and one that went through a double would lose digits.
  item.modified_at_ms = 18446744073709551615ULL;
  // The deployments are expected in this order; the writer does not sort them.
  item.deployments = {agent_copy(), project_copy()};

  EXPECT_EQ(
      to_json(item),
      "{" + kFullSkillKeys +
          R"(,"attribution":{"librarySkillId":"skill-1","ownerUserId":"user-1",)"
          R"("cloudSkillId":"cloud-1","workspaceId":"ws-1","workspaceType":"creator",)"
          R"("baseVersion":"v1","baseHash":"h1","latestCloudVersion":"v2","latestCloudHash":"h2",)"
          R"("listingHash":null,"createdAt":"2024-05-01 10:20:30","updatedAt":"2024-05-03 01:02:03"},)"
          R"("attributionWorkspaceIds":["ws-1","ws-2"],"actionState":"can_update",)"
          R"("listingSyncState":"stale","source":"team",)"
          R"("libraryPath":"/home/u/.agents/skills/.spaces/ws-1/pdf",)"
          R"("createdAtMs":1714558830000,"modifiedAtMs":18446744073709551615,)"
          R"("deployments":[{"id":"dep-1","librarySkillId":"skill-1",)"
          R"("targetPath":"/home/u/.claude/skills/pdf","scope":"agent_global",)"
          R"("agentInstanceId":"claude-code","toolType":"claude-code","projectId":null,)"
          R"("projectRoot":null,"mode":"copy","deployedHash":"c0ffee",)"
          R"("healthStatus":"locally_modified",)"
          R"("fallbackReason":"symlink_failed: x; junction_failed: y","lastError":null,)"
          R"("lastCheckedAt":"2024-05-01 10:20:30","createdAt":"2024-05-01 10:20:30",)"
          R"("updatedAt":"2024-05-01T10:20:30+00:00"},)"
          R"({"id":"dep-2","librarySkillId":"skill-1","targetPath":"/work/app/.claude/skills/pdf",)"
          R"("scope":"project","agentInstanceId":null,"toolType":null,"projectId":null,)"
          R"("projectRoot":"/work/app","mode":"copy","deployedHash":"c0ffee",)"
          R"("healthStatus":"target_missing","fallbackReason":null,"lastError":"目标不存在",)"
          R"("lastCheckedAt":"t1","createdAt":"t2","updatedAt":"t3"}]})");
}

// Fields left unset still get a key. Optionals give null, plain texts such as title and the two
// times give "", lists give [], and the states fall back to idle, not_uploaded and local. An empty
// time must therefore get through the conversion as an empty text.
TEST(LibraryRecordsTest, BareListItemStillHasEveryKey) {
  LibrarySkillListItem item;
  item.skill.id = "skill-2";
  item.skill.slug = "notes";
  item.skill.rel_path = "notes";
  item.skill.icon = "emoji:📝";  // an icon without a recorded source
  item.skill.content_hash = "00";
  item.skill.manifest_json = "{}";
  item.library_path = "/lib/notes";

  const std::string text = to_json(item);

  EXPECT_EQ(text,
            R"({"id":"skill-2","slug":"notes","relPath":"notes","title":"","description":null,)"
            R"("version":null,"icon":"emoji:📝","iconBlobRef":null,"iconSource":null,)"
            R"("contentHash":"00","manifestJson":"{}","displayName":null,)"
            R"("displayDescription":null,"displayVersion":null,"tags":[],"createdAt":"",)"
            R"("updatedAt":"","attribution":null,"attributionWorkspaceIds":[],)"
            R"("actionState":"idle","listingSyncState":"not_uploaded","source":"local",)"
            R"("libraryPath":"/lib/notes","createdAtMs":null,"modifiedAtMs":null,)"
            R"("deployments":[]})");
  const auto parsed = nlohmann::ordered_json::parse(text);
  // 17 keys come from the skill and 9 from the item. A key written twice would collapse into one
  // when parsed and lower the count.
  EXPECT_EQ(parsed.size(), 26u);
}

// Sharing kFullSkillKeys with the list item test keeps the two forms from drifting apart: a change
// to the skill's keys must hold in both.
TEST(LibraryRecordsTest, LibrarySkillAloneWritesTheSameKeys) {
  EXPECT_EQ(to_json(full_skill()), "{" + kFullSkillKeys + "}");
}

// The same manifest is written in full twice, once beside the local version and once inside it.
// The version's createdAt keeps its stored form, unlike the skill's.
TEST(LibraryRecordsTest, PreparedUploadNestsManifestTwice) {
  SkillManifest manifest;
  manifest.root_path = "/home/u/.claude/skills/pdf";
  manifest.content_hash = "c0ffee";
  manifest.total_size = 12;
  // One file has a mime type and is not executable, the other has none and is, so both forms of
  // each key appear. The sizes 10 and 2 add up to total_size.
  manifest.files = {{"SKILL.md", "b1", 10, "text/markdown", false},
                    {"run.sh", "b2", 2, std::nullopt, true}};
  PreparedSkillUpload upload{
      manifest, {"ver-1", manifest.root_path, "3.0.0", "c0ffee", manifest, "2024-05-01 10:20:30"}};
  const std::string manifest_text =
      R"({"rootPath":"/home/u/.claude/skills/pdf","contentHash":"c0ffee","totalSize":12,)"
      R"("files":[{"path":"SKILL.md","blobHash":"b1","size":10,"mime":"text/markdown",)"
      R"("executable":false},{"path":"run.sh","blobHash":"b2","size":2,"mime":null,)"
      R"("executable":true}]})";

  // Wrapping the upload in a vector checks the list form, and the shared manifest_text makes both
  // copies identical down to the byte.
  EXPECT_EQ(to_json(std::vector<PreparedSkillUpload>{upload}),
            R"([{"manifest":)" + manifest_text +
                R"(,"localVersion":{"id":"ver-1","skillPath":"/home/u/.claude/skills/pdf",)"
                R"("versionNo":"3.0.0","contentHash":"c0ffee","manifest":)" +
                manifest_text + R"(,"createdAt":"2024-05-01 10:20:30"}}])");
}

}  // namespace
}  // namespace velmor::records
