// The skill-folder commands through the headless host: manifests and single files as the web
// interface receives them, argument errors, refusals, and no database writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::expected_content_hash;
using testing::HeadlessProcess;
using testing::make_link;
using testing::openssl_sha256;
using testing::TempHome;
using testing::write_file;

std::string file_bytes(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class SyncCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(skill / "SKILL.md", "---\nname: pdf\n---\n");
    write_file(skill / "bin" / "run.sh", "#!/bin/sh\n", 0755);
    write_file(skill / "data.bin", std::string("\0\x01\x7f\x80\xff", 5));
    write_file(skill / "empty.txt", "");
    write_file(home.root() / "outside.md", "secret");
    make_link("../../outside.md", skill / "escape");
  }
  TempHome home;
  stdfs::path skill = home.root() / "skills" / "pdf";
  HeadlessProcess host{home.environment()};
};

TEST_F(SyncCommandsTest, InspectSkillManifestReturnsTheManifest) {
  const json answer = host.call("inspect_skill_manifest", {{"path", skill.string()}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  struct Want {
    const char* path;
    std::string content;
    json mime;
    bool executable;
  } want[] = {
      {"SKILL.md", "---\nname: pdf\n---\n", "text/markdown", false},
      {"bin/run.sh", "#!/bin/sh\n", "text/plain", true},
      {"data.bin", std::string("\0\x01\x7f\x80\xff", 5), nullptr, false},
      {"empty.txt", "", "text/plain", false},
  };
  json files = json::array();
  std::vector<std::pair<std::string, std::string>> contents;
  uint64_t total = 0;
  for (const auto& w : want) {
    files.push_back({{"path", w.path},
                     {"blobHash", openssl_sha256(w.content)},
                     {"size", w.content.size()},
                     {"mime", w.mime},
                     {"executable", w.executable}});
    contents.emplace_back(w.path, w.content);
    total += w.content.size();
  }
  const json expected = {{"rootPath", stdfs::canonical(skill).string()},
                         {"contentHash", expected_content_hash(contents)},
                         {"totalSize", total},
                         {"files", files}};
  EXPECT_EQ(answer["ok"], expected);
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, InspectSkillManifestFailures) {
  write_file(home.root() / "plain.md", "x");
  make_link("nowhere", home.root() / "broken" / "dangling");
  const std::string plain = (home.root() / "plain.md").string();
  struct Case {
    const char* label;
    json args;
    std::string err;  // exact, or a prefix when it ends with an OS description
    bool exact;
  } cases[] = {
      {"missing path", json::object(),
       "invalid args `path` for command `inspect_skill_manifest`: command inspect_skill_manifest "
       "missing required key path",
       true},
      {"null path",
       {{"path", nullptr}},
       "invalid args `path` for command `inspect_skill_manifest`: invalid type: null, expected a "
       "string",
       true},
      {"number path",
       {{"path", 5}},
       "invalid args `path` for command `inspect_skill_manifest`: invalid type: integer `5`, "
       "expected a string",
       true},
      {"a file", {{"path", plain}}, "技能路径不是目录: " + plain, true},
      {"missing folder", {{"path", "/no/such/skill"}}, "无法读取技能目录 /no/such/skill: ", false},
      {"broken link inside",
       {{"path", (home.root() / "broken").string()}},
       "无法解析路径 " + (stdfs::canonical(home.root() / "broken") / "dangling").string() + ": ",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const json answer = host.call("inspect_skill_manifest", c.args);
    ASSERT_TRUE(answer.contains("err")) << answer.dump();
    const std::string err = answer["err"];
    if (c.exact) {
      EXPECT_EQ(err, c.err);
    } else {
      EXPECT_TRUE(err.starts_with(c.err)) << err;
      EXPECT_GT(err.size(), c.err.size());
    }
  }
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, InspectSkillManifestWritesNoDatabase) {
  ASSERT_TRUE(host.call("main_window_ready").contains("ok"));  // start-up has finished
  const stdfs::path db = home.app_data() / "velmor.db";
  const auto snapshot = [&] {
    return file_bytes(db) + "|" + file_bytes(db.string() + "-wal") + "|" +
           file_bytes(db.string() + "-shm");
  };
  const std::string before = snapshot();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(host.call("inspect_skill_manifest", {{"path", skill.string()}}).contains("ok"));
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, ConcurrentInspectionsEachGetTheirAnswer) {
  std::vector<int> ids;
  for (int i = 0; i < 8; ++i) {
    ids.push_back(host.send("inspect_skill_manifest", {{"path", skill.string()}}));
  }
  std::string content_hash;
  for (const int id : ids) {
    const json answer = host.wait_answer(id);
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    if (content_hash.empty()) content_hash = answer["ok"]["contentHash"];
    EXPECT_EQ(answer["ok"]["contentHash"], content_hash);
  }
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, ReadSkillFileReturnsTheBytes) {
  struct Case {
    const char* relative;
    std::vector<int> bytes;
  } cases[] = {
      {"data.bin", {0, 1, 127, 128, 255}},
      {"empty.txt", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const json answer =
        host.call("read_skill_file", {{"rootPath", skill.string()}, {"relativePath", c.relative}});
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    EXPECT_EQ(answer["ok"], json(c.bytes));
  }
  const json text = host.call("read_skill_file",
                              {{"rootPath", skill.string()}, {"relativePath", "bin/./run.sh"}});
  const std::string script = "#!/bin/sh\n";
  EXPECT_EQ(text["ok"], json(std::vector<int>(script.begin(), script.end())));
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, ReadSkillFileRefusals) {
  struct Case {
    const char* label;
    json args;
    std::string err;
    bool exact;
  } cases[] = {
      {"parent component",
       {{"rootPath", skill.string()}, {"relativePath", "../outside.md"}},
       "技能文件路径不安全",
       true},
      {"absolute",
       {{"rootPath", skill.string()}, {"relativePath", "/etc/passwd"}},
       "技能文件路径不安全",
       true},
      {"NUL inside",
       {{"rootPath", skill.string()}, {"relativePath", std::string("a\0b", 3)}},
       "技能文件路径不安全",
       true},
      {"link out",
       {{"rootPath", skill.string()}, {"relativePath", "escape"}},
       "技能文件位于技能目录之外或不是普通文件",
       true},
      {"a folder",
       {{"rootPath", skill.string()}, {"relativePath", "bin"}},
       "技能文件位于技能目录之外或不是普通文件",
       true},
      {"missing file",
       {{"rootPath", skill.string()}, {"relativePath", "nope.md"}},
       "无法读取技能文件 nope.md: ",
       false},
      {"missing root",
       {{"rootPath", "/no/such"}, {"relativePath", "SKILL.md"}},
       "无法读取技能目录 /no/such: ",
       false},
      {"relativePath missing",
       {{"rootPath", skill.string()}},
       "invalid args `relativePath` for command `read_skill_file`: command read_skill_file "
       "missing required key relativePath",
       true},
      {"rootPath first",
       {{"relativePath", 1}},
       "invalid args `rootPath` for command `read_skill_file`: command read_skill_file missing "
       "required key rootPath",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const json answer = host.call("read_skill_file", c.args);
    ASSERT_TRUE(answer.contains("err")) << answer.dump();
    const std::string err = answer["err"];
    if (c.exact) {
      EXPECT_EQ(err, c.err);
    } else {
      EXPECT_TRUE(err.starts_with(c.err)) << err;
      EXPECT_GT(err.size(), c.err.size());
    }
  }
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
