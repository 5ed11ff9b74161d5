// JSON forms of the library placement results, against texts written out by hand.
#include "records/library_results.h"

#include <gtest/gtest.h>

#include "records/record_write.h"

namespace velmor::records {
namespace {

// An empty list must be written as [] and not as null. The entries are filled by position, key
// first and then blobRef.
TEST(LibraryResultsTest, IconTemplateList) {
  EXPECT_EQ(to_json(std::vector<SkillIconTemplate>{}), "[]");
  EXPECT_EQ(
      to_json(std::vector<SkillIconTemplate>{{"Icon 01", "blob:0a1b"}, {"Icon 33", "blob:ff00"}}),
      R"([{"key":"Icon 01","blobRef":"blob:0a1b"},{"key":"Icon 33","blobRef":"blob:ff00"}])");
}

// A relocate result holds a fork result as its first member and writes it flat, so its JSON starts
// with the same four keys and then adds relinked and alreadyInPlace.
TEST(LibraryResultsTest, ForkAndRelocateShareTheirFirstKeys) {
  const SpaceForkResult place{"skill-9", "pdf", ".spaces/ws-1/pdf",
                              "/home/u/.agents/skills/.spaces/ws-1/pdf"};
  // Kept without braces so that the relocate cases can append their two keys before closing the
  // object.
  const std::string place_keys =
      R"("librarySkillId":"skill-9","slug":"pdf","relPath":".spaces/ws-1/pdf",)"
      R"("libraryPath":"/home/u/.agents/skills/.spaces/ws-1/pdf")";
  EXPECT_EQ(to_json(place), "{" + place_keys + "}");
  struct Case {
    std::string name;
    SpaceRelocateResult result;
    std::string want;
  } cases[] = {
      {"already in place",
       {place, 0, true},
       "{" + place_keys + R"(,"relinked":0,"alreadyInPlace":true})"},
      {"moved", {place, 3, false}, "{" + place_keys + R"(,"relinked":3,"alreadyInPlace":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_json(c.result), c.want);
  }
}

TEST(LibraryResultsTest, IngestResultWithAndWithoutIcon) {
  // The five empty braces stand for frozen_paths, icon, icon_blob_ref, icon_source and tags. The
  // same {} gives [] for the two lists and null for the three optionals.
  IngestResult bare{"skill-1", "pdf", "/lib/pdf", {"/h/.claude/skills/pdf"}, {}, {}, {}, {}, {}};
  // A copy, so the changes below do not reach bare, which is still checked afterwards.
  IngestResult full = bare;
  full.ingested_paths.push_back("/work/p/.claude/skills/pdf");
  // The second ingested path is repeated here, and it must appear under both keys.
  full.frozen_paths = {"/work/p/.claude/skills/pdf"};
  full.icon = "emoji:📄";
  full.icon_blob_ref = "blob:abc";
  full.icon_source = IconSource::AutoSystem;
  full.tags = {"docs", "文档"};
  EXPECT_EQ(to_json(bare),
            R"({"librarySkillId":"skill-1","slug":"pdf","libraryPath":"/lib/pdf",)"
            R"("ingestedPaths":["/h/.claude/skills/pdf"],"frozenPaths":[],"icon":null,)"
            R"("iconBlobRef":null,"iconSource":null,"tags":[]})");
  EXPECT_EQ(to_json(full),
            R"({"librarySkillId":"skill-1","slug":"pdf","libraryPath":"/lib/pdf",)"
            R"("ingestedPaths":["/h/.claude/skills/pdf","/work/p/.claude/skills/pdf"],)"
            R"("frozenPaths":["/work/p/.claude/skills/pdf"],"icon":"emoji:📄",)"
            R"("iconBlobRef":"blob:abc","iconSource":"auto_system","tags":["docs","文档"]})");
}

// One result can carry copied paths and errors side by side. Both are lists of texts, and the
// non-ASCII part of an error is written unescaped.
TEST(LibraryResultsTest, CopyToAgents) {
  EXPECT_EQ(to_json(CopyToAgentsResult{}), R"({"copied":[],"errors":[]})");
  EXPECT_EQ(to_json(CopyToAgentsResult{{"/h/.claude/skills/pdf"}, {"cursor: 无法写入"}}),
            R"({"copied":["/h/.claude/skills/pdf"],"errors":["cursor: 无法写入"]})");
}

}  // namespace
}  // namespace velmor::records
