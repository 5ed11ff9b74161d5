// prepare_skill_upload through the headless host: manifests paired with local versions, one row
// per content, and the first failing path's text with earlier rows kept.
#include <gtest/gtest.h>

#include "support/deep_folder.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::TempHome;
using testing::write_file;

// Each test gets its own home with two skill folders, alpha and beta, and its own host process
// started from that home's environment. A test changes files on disk, sends folder paths through
// prepare() and reads the JSON answer, which holds either `ok` with rows or `err` with a text. The
// database is not opened here, so what was stored is inferred from the versionNo that a later call
// returns.
class PrepareSkillUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(alpha / "SKILL.md", "---\nname: alpha\n---\n");
    write_file(beta / "SKILL.md", "---\nname: beta\n---\n");
  }
  json prepare(const std::vector<std::string>& paths) {
    return host.call("prepare_skill_upload", {{"paths", paths}});
  }
  TempHome home;
  stdfs::path alpha = home.root() / "skills" / "alpha";
  stdfs::path beta = home.root() / "skills" / "beta";
  // Declared after home because members are built in declaration order and this one needs
  // home.environment(). The host is therefore already started when SetUp writes the two folders.
  HeadlessProcess host{home.environment()};
};

TEST_F(PrepareSkillUploadTest, PairsEachManifestWithItsLocalVersionInOrder) {
  // Sent in reverse alphabetical order, so rows sorted by name would fail the two rootPath checks
  // below.
  const json answer = prepare({beta.string(), alpha.string()});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const json& list = answer["ok"];
  ASSERT_EQ(list.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const json& item = list[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(item["localVersion"]["skillPath"], item["manifest"]["rootPath"]);
    EXPECT_EQ(item["localVersion"]["contentHash"], item["manifest"]["contentHash"]);
    // Both folders get 1.0.0, so numbering is counted per skill and does not run on across the
    // list.
    EXPECT_EQ(item["localVersion"]["versionNo"], "1.0.0");
    EXPECT_EQ(item["localVersion"]["manifest"], item["manifest"]);
  }
  EXPECT_EQ(list[0]["manifest"]["rootPath"], beta.string());
  EXPECT_EQ(list[1]["manifest"]["rootPath"], alpha.string());
  EXPECT_EQ(prepare({})["ok"], json::array());
}

TEST_F(PrepareSkillUploadTest, SameContentKeepsItsVersionAndChangedContentGetsTheNext) {
  const json first = prepare({alpha.string()})["ok"][0]["localVersion"];
  const json again = prepare({alpha.string()})["ok"][0]["localVersion"];
  EXPECT_EQ(again, first);
  // SKILL.md stays as it was; a new file beside it is enough to change the content and move 1.0.0
  // to 2.0.0.
  write_file(alpha / "notes.md", "changed");
  const json changed = prepare({alpha.string()})["ok"][0]["localVersion"];
  EXPECT_EQ(changed["versionNo"], "2.0.0");
  EXPECT_NE(changed["id"], first["id"]);
}

TEST_F(PrepareSkillUploadTest, FirstFailingPathEndsTheCommandAndEarlierRowsStay) {
  const stdfs::path missing = home.root() / "skills" / "missing";
  // The relative path would be bad too, but the error has to name the missing folder, which comes
  // first.
  const json failed = prepare({alpha.string(), missing.string(), "relative/also-bad"});
  ASSERT_TRUE(failed.contains("err")) << failed.dump();
  EXPECT_NE(failed["err"].get<std::string>().find(missing.string()), std::string::npos);
  // The row recorded for the first folder before the failure is found again, not re-created.
  const json later = prepare({alpha.string()})["ok"][0]["localVersion"];
  EXPECT_EQ(later["versionNo"], "1.0.0");
  const json wrong = host.call("prepare_skill_upload", {{"paths", "not a list"}});
  EXPECT_EQ(wrong["err"],
            "invalid args `paths` for command `prepare_skill_upload`: invalid type: string "
            "\"not a list\", expected a sequence");
}

TEST_F(PrepareSkillUploadTest, NamesThatBecomeTheSameTextRecordNothing) {
  // Neither byte is valid UTF-8, and both turn into U+FFFD (EF BF BD). The names differ on disk
  // yet are equal as text.
  write_file(alpha / "bad\xff", "one");
  write_file(alpha / "bad\xfe", "two");
  const json refused = prepare({alpha.string()});
  ASSERT_TRUE(refused.contains("err")) << refused.dump();
  EXPECT_TRUE(refused["err"].get<std::string>().starts_with("无法读取技能目录 " + alpha.string() +
                                                            "/bad\xEF\xBF\xBD: "));
  // With one of the pair gone the text is unique again, so the other name is accepted although it
  // is still not valid UTF-8.
  stdfs::remove(alpha / "bad\xfe");
  const json accepted = prepare({alpha.string()});
  ASSERT_TRUE(accepted.contains("ok")) << accepted.dump();
  EXPECT_EQ(accepted["ok"][0]["localVersion"]["versionNo"], "1.0.0");  // nothing stored before
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(PrepareSkillUploadTest, AFolderElevenThousandLevelsDeepIsAnswered) {
  // At two bytes a level or more, the deepest path has at least 22,000 bytes, well beyond Linux's
  // PATH_MAX of 4096, so no single path string can open it.
  testing::DeepChain chain(alpha, 11'000);
  const json inspected = host.call("inspect_skill_manifest", {{"path", alpha.string()}});
  ASSERT_TRUE(inspected.contains("ok")) << inspected.dump().substr(0, 300);
  const json prepared = prepare({alpha.string()});
  ASSERT_TRUE(prepared.contains("ok")) << prepared.dump().substr(0, 300);
  EXPECT_EQ(prepared["ok"][0]["manifest"], inspected["ok"]);
  EXPECT_EQ(inspected["ok"]["files"].size(), 1u);  // SKILL.md; the chain holds no file
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
