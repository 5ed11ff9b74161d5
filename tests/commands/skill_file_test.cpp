// The skill-folder commands through the headless host: manifests and single files as the web
// interface receives them, argument errors, refusals, and no database writes.
#include "commands/skill_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_error.h"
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

// Sends the skill-folder commands to the headless host and compares the answers with values worked
// out from the same file contents. The fixture lays down one skill holding text, a script, binary
// data, an empty file and a link that leads outside, and tests add further folders where they need
// them. Tables of refusals go through expect_refusals(), which takes a whole error text or its
// beginning. The last test calls the command in its own process instead, because it has to change
// the file between two pieces of the answer. file_bytes() reads a missing file as an empty string,
// which lets absent database files be compared as well.
std::string file_bytes(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class SyncCommandsTest : public ::testing::Test {
 protected:
  // One refusal: the error text exactly, or a prefix when it ends with an OS description.
  struct Refusal {
    const char* label;
    json args;
    std::string err;
    bool exact;
  };

  // Runs the cases in order on the fixture's one host. The ASSERT leaves just this helper, so
  // after an answer without "err" the remaining cases are skipped but the calling test goes on.
  void expect_refusals(const char* command, const std::vector<Refusal>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      const json answer = host.call(command, c.args);
      ASSERT_TRUE(answer.contains("err")) << answer.dump();
      const std::string err = answer["err"];
      if (c.exact) {
        EXPECT_EQ(err, c.err);
      } else {
        EXPECT_TRUE(err.starts_with(c.err)) << err;
        // Requires something after the prefix: a text that stops at ": " without the system's
        // description fails.
        EXPECT_GT(err.size(), c.err.size());
      }
    }
  }

  // Runs after the host member has been constructed, so the commands work on files that appeared
  // later than the host.
  void SetUp() override {
    write_file(skill / "SKILL.md", "---\nname: pdf\n---\n");
    write_file(skill / "bin" / "run.sh", "#!/bin/sh\n", 0755);
    // The explicit length is needed because the literal begins with a NUL; without it the file
    // would be empty.
    write_file(skill / "data.bin", std::string("\0\x01\x7f\x80\xff", 5));
    write_file(skill / "empty.txt", "");
    write_file(home.root() / "outside.md", "secret");
    // A relative link is resolved from the folder it stands in: from skills/pdf, "../.." is the
    // temporary root, where outside.md lies.
    make_link("../../outside.md", skill / "escape");
  }
  // The order of these three members matters: the skill path and the host are initialised from
  // home, and the host is destroyed before the folder it works in.
  TempHome home;
  stdfs::path skill = home.root() / "skills" / "pdf";
  HeadlessProcess host{home.environment()};
};

TEST_F(SyncCommandsTest, InspectSkillManifestReturnsTheManifest) {
  const json answer = host.call("inspect_skill_manifest", {{"path", skill.string()}});
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  // The rows stand in the order the answer must have, since JSON arrays compare element by
  // element. The link "escape" has no row, so the manifest has to leave it out.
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
  // Adds up the content sizes: 18 + 10 + 5 + 0 gives 33 bytes.
  uint64_t total = 0;
  for (const auto& w : want) {
    files.push_back({{"path", w.path},
                     {"blobHash", openssl_sha256(w.content)},
                     {"size", w.content.size()},
                     {"mime", w.mime},
                     {"executable", w.executable}});
    // The expected content hash is built from paths and contents alone; type and executable flag
    // are not passed to it.
    contents.emplace_back(w.path, w.content);
    total += w.content.size();
  }
  // The root is expected with its links resolved, which matters where the temporary folder is
  // itself reached through a link.
  const json expected = {{"rootPath", stdfs::canonical(skill).string()},
                         {"contentHash", expected_content_hash(contents)},
                         {"totalSize", total},
                         {"files", files}};
  // Compares the whole object, so an additional key in the answer fails as well as a wrong value.
  EXPECT_EQ(answer["ok"], expected);
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, InspectSkillManifestFailures) {
  write_file(home.root() / "plain.md", "x");
  // A link to nothing makes the whole inspection fail, unlike the fixture's link to an existing
  // file outside, which is just left out.
  make_link("nowhere", home.root() / "broken" / "dangling");
  const std::string plain = (home.root() / "plain.md").string();
  // The last case resolves the folder and then appends the link's name, because canonical() would
  // throw on the dangling link itself.
  const std::vector<Refusal> cases = {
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
  expect_refusals("inspect_skill_manifest", cases);
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, InspectSkillManifestWritesNoDatabase) {
  ASSERT_TRUE(host.call("main_window_ready").contains("ok"));  // start-up has finished
  const stdfs::path db = home.app_data() / "velmor.db";
  // Covers the -wal and -shm files too: in SQLite's write-ahead mode a commit goes to the log
  // first and can leave the main file unchanged.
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
  // Sends all eight requests before waiting for an answer, so they can overlap in the host. The
  // kept ids pair each answer with its request.
  for (int i = 0; i < 8; ++i) {
    ids.push_back(host.send("inspect_skill_manifest", {{"path", skill.string()}}));
  }
  std::string content_hash;
  for (const int id : ids) {
    const json answer = host.wait_answer(id);
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    // The first answer supplies the hash that the other seven must repeat, as they inspect the
    // same unchanged folder.
    if (content_hash.empty()) content_hash = answer["ok"]["contentHash"];
    EXPECT_EQ(answer["ok"]["contentHash"], content_hash);
  }
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, ReadSkillFileReturnsTheBytes) {
  struct Case {
    const char* relative;
    // Written as numbers because the answer is a JSON array of values from 0 to 255. A plain char
    // may be signed, which would turn 128 into -128.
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
    // An empty file must answer with an empty array, not null: an empty vector converts to [].
    EXPECT_EQ(answer["ok"], json(c.bytes));
  }
  // A "." component is harmless and accepted, unlike the ".." refused in the next test.
  const json text = host.call("read_skill_file",
                              {{"rootPath", skill.string()}, {"relativePath", "bin/./run.sh"}});
  const std::string script = "#!/bin/sh\n";
  // The script is plain ASCII, so converting its chars gives the byte values directly, starting
  // with 35 for "#".
  EXPECT_EQ(text["ok"], json(std::vector<int>(script.begin(), script.end())));
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, ReadSkillFileRefusals) {
  // Paths wrong by their text alone (a "..", a leading slash, a NUL) share one error, and paths
  // that lead to something other than a file inside the skill share another. Missing files and
  // folders end with a system description, hence the prefix match. The last case has two faults,
  // no rootPath and a number for relativePath, and fixes that rootPath is reported first.
  const std::vector<Refusal> cases = {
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
  expect_refusals("read_skill_file", cases);
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(SyncCommandsTest, ReadSkillFileReadsOnlyFromSkillFolders) {
  write_file(home.root() / "notes" / "diary.md", "private");
  // Writing a file beneath it makes SKILL.md a folder here, so a check that the name merely exists
  // would accept this root.
  write_file(home.root() / "fake" / "SKILL.md" / "x", "a folder named SKILL.md");
  const std::string linked = "---\nname: linked\n---\n";
  write_file(home.root() / "linked" / "real.md", linked);
  make_link("real.md", home.root() / "linked" / "SKILL.md");
  make_link("nowhere.md", home.root() / "dangling" / "SKILL.md");
  const std::string outside = "技能文件位于技能目录之外或不是普通文件";
  // The five refused roots get the same text, so the answer does not tell which condition failed.
  // The last case is the counterpart: a SKILL.md that links to a regular file in the same folder
  // does count, and its neighbour real.md can be read.
  struct Case {
    const char* label;
    std::string root;
    const char* relative;
    json want;
  } cases[] = {
      {"the file system's root", "/", "etc/passwd", {{"err", outside}}},
      {"a folder without SKILL.md",
       (home.root() / "notes").string(),
       "diary.md",
       {{"err", outside}}},
      {"SKILL.md is a folder", (home.root() / "fake").string(), "SKILL.md/x", {{"err", outside}}},
      {"SKILL.md is a dangling link",
       (home.root() / "dangling").string(),
       "SKILL.md",
       {{"err", outside}}},
      {"a file as the root", (skill / "SKILL.md").string(), "x", {{"err", outside}}},
      {"SKILL.md is a link to a file",
       (home.root() / "linked").string(),
       "real.md",
       {{"ok", json(std::vector<int>(linked.begin(), linked.end()))}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    json answer =
        host.call("read_skill_file", {{"rootPath", c.root}, {"relativePath", c.relative}});
    // The id differs from call to call. With it removed, the rest must equal the wanted object
    // exactly, with no key beside "ok" or "err".
    answer.erase("id");
    EXPECT_EQ(answer, c.want);
  }
  EXPECT_EQ(host.finish(), 0);
}

// The texts quote no more than 1,000 characters of a path, however long the path sent.
TEST_F(SyncCommandsTest, PathsTooLongForTheSystemAreRefusedAtOnce) {
  std::string path;
  while (path.size() < 1'000'000) path += "/a";
  // Drops the leading slash to get a relative path: the 1,000,000 characters of "/a" repeated
  // become 999,999.
  const std::string relative = path.substr(1);
  const std::string cause = ": " + io_error_text(ENAMETOOLONG);
  // The paths are ASCII, so cutting at 1000 bytes cuts at 1000 characters; the ellipsis marks the
  // cut.
  const auto quoted = [](const std::string& text) { return text.substr(0, 1000) + "…"; };
  // In the upload case a valid skill comes first, and the bad second path still refuses the whole
  // call. The last case sits at the edge: PATH_MAX counts the closing NUL, so a path of exactly
  // that many characters is already too long. Its first 1000 characters are those of the full
  // path, so quoted(path) serves for it too.
  struct Case {
    const char* command;
    json args;
    std::string err;
  } cases[] = {
      {"inspect_skill_manifest", {{"path", path}}, "无法读取技能目录 " + quoted(path) + cause},
      {"prepare_skill_upload",
       {{"paths", {skill.string(), path}}},
       "无法读取技能目录 " + quoted(path) + cause},
      {"read_skill_file",
       {{"rootPath", path}, {"relativePath", "SKILL.md"}},
       "无法读取技能目录 " + quoted(path) + cause},
      {"read_skill_file",
       {{"rootPath", skill.string()}, {"relativePath", relative}},
       "无法读取技能文件 " + quoted(relative) + cause},
      {"read_skill_file",
       {{"rootPath", path.substr(0, PATH_MAX)}, {"relativePath", "SKILL.md"}},
       "无法读取技能目录 " + quoted(path) + cause},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const json answer = host.call(c.command, c.args);
    ASSERT_TRUE(answer.contains("err")) << answer.dump().substr(0, 200);
    // Compares inside EXPECT_TRUE and prints 200 bytes at most; EXPECT_EQ would print both texts
    // in full when they differ.
    EXPECT_TRUE(answer["err"] == c.err) << answer["err"].get<std::string>().substr(0, 200);
  }
  EXPECT_EQ(host.finish(), 0);
}

TEST(ReadSkillFileStreamTest, TheFileIsReadWhileTheAnswerIsWritten) {
  TempHome home;
  const stdfs::path skill = home.root() / "skill";
  write_file(skill / "SKILL.md", "x");
  write_file(skill / "big.bin", std::string(600'000, 'a'));
  TaskRuntime runtime;
  AppHandle app{platform::Platform{}, runtime};
  const json args = {{"rootPath", skill.string()}, {"relativePath", "big.bin"}};
  // Yields a stream that has not yet produced the answer's text; the pieces come when
  // run_result_stream() runs it.
  auto stream = commands::read_skill_file(
      app, records::CommandArgs::from_json("read_skill_file", args.dump()));
  ASSERT_TRUE(stream.has_value()) << stream.error().text;
  std::string text;
  int pieces = 0;
  // Collects the pieces into one text. The appending stream closes within its statement, so the
  // ten new bytes are in the file before this callback returns.
  auto done = run_result_stream(*stream, [&](std::string_view piece) {
    // Bytes added after the first piece was passed on are still read: nothing was read ahead.
    if (pieces++ == 0) std::ofstream(skill / "big.bin", std::ios::app) << std::string(10, 'b');
    text += piece;
  });
  ASSERT_TRUE(done.has_value()) << done.error().text;
  // Several pieces show that the answer was not handed over as one finished text.
  EXPECT_GE(pieces, 3);
  const std::vector<int> bytes = json::parse(text);
  // The 600,000 bytes present at the start plus the 10 appended during the run.
  ASSERT_EQ(bytes.size(), 600'010u);
  EXPECT_EQ(bytes.front(), 'a');
  EXPECT_EQ(bytes.back(), 'b');
}

}  // namespace
}  // namespace velmor
