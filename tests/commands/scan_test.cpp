// The scan commands through the headless host: scan source folders as the page adds them.
#include <gtest/gtest.h>

#include <climits>

#include "base/io_error.h"
#include "support/fixture_tree.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::make_link;
using testing::TempHome;
using testing::write_file;

// Each test drives one host over its own temporary home, which starts without scan state. One
// command turns a folder path into its real path or refuses it with a text. A second pair saves
// and reads the scan state, which is stored in the home and can be read by a later process. Tests
// compare the `ok` or `err` member of the answer and mostly finish by checking that the host exits
// with 0.
class ScanCommandsTest : public ::testing::Test {
 protected:
  TempHome home;
  HeadlessProcess host{home.environment()};
};

TEST_F(ScanCommandsTest, CanonicalizeScanSourcePathAnswers) {
  const stdfs::path project = home.root() / "work" / "project";
  stdfs::create_directories(project);
  make_link(project, home.root() / "project-link");
  write_file(home.root() / "a-file", "x");
  // The expected text comes from the file system, since the temporary home may itself be reached
  // through a link.
  const std::string real = stdfs::canonical(project).string();
  struct Case {
    const char* name;
    // Kept as JSON, not as a string, so that a case can send a value of the wrong type.
    json path;
    json want;  // {"ok": ...} or {"err": ...}
  } const cases[] = {
      {"plain folder", project.string(), {{"ok", real}}},
      {"trailing separator", project.string() + "/", {{"ok", real}}},
      {"through a link and dot parts",
       (home.root() / "project-link" / ".").string(),
       {{"ok", real}}},
      {"relative", "project", {{"err", "扫描目录必须使用绝对路径"}}},
      {"empty", "", {{"err", "扫描目录必须使用绝对路径"}}},
      {"a file", (home.root() / "a-file").string(), {{"err", "扫描路径不是目录"}}},
      {"root stays", "/", {{"ok", "/"}}},
      {"not a text",
       5,
       {{"err",
         "invalid args `path` for command `canonicalize_scan_source_path`: invalid type: integer "
         "`5`, expected a string"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json answer = host.call("canonicalize_scan_source_path", {{"path", c.path}});
    // The id belongs to the request and is not part of a case. Without it the rest can be compared
    // whole, which also rules out extra members.
    answer.erase("id");
    EXPECT_EQ(answer, c.want);
  }
  // The OS text after the fixed part is not pinned.
  const json missing =
      host.call("canonicalize_scan_source_path", {{"path", (home.root() / "missing").string()}});
  const std::string prefix = "无法访问扫描目录：";
  ASSERT_TRUE(missing.contains("err")) << missing.dump();
  EXPECT_TRUE(missing["err"].get<std::string>().starts_with(prefix));
  // The prefix alone is not enough: some reason has to follow it.
  EXPECT_GT(missing["err"].get<std::string>().size(), prefix.size());
  EXPECT_EQ(host.call("canonicalize_scan_source_path", json::object())["err"],
            "invalid args `path` for command `canonicalize_scan_source_path`: command "
            "canonicalize_scan_source_path missing required key path");
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(ScanCommandsTest, APathTooLongForTheSystemIsRefusedAtOnce) {
  // Each round adds two bytes, so the path ends at exactly 1,000,000. The one-letter names keep
  // the limit on a single name out of play, and only the total length counts.
  std::string path;
  while (path.size() < 1'000'000) path += "/a";
  // Built with the program's own error text function, so the system's wording is not written out
  // here.
  const std::string too_long = "无法访问扫描目录：" + io_error_text(ENAMETOOLONG);
  EXPECT_EQ(host.call("canonicalize_scan_source_path", {{"path", path}})["err"], too_long);
  // One byte less fits, and the system looks for it (a missing folder).
  EXPECT_EQ(host.call("canonicalize_scan_source_path", {{"path", path.substr(0, PATH_MAX)}})["err"],
            too_long);
  // PATH_MAX includes the closing null byte. With Linux's 4096, a path of 4095 bytes fits and one
  // of 4096 does not.
  EXPECT_EQ(
      host.call("canonicalize_scan_source_path", {{"path", path.substr(0, PATH_MAX - 1)}})["err"],
      "无法访问扫描目录：" + io_error_text(ENOENT));
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(ScanCommandsTest, ScanStateRoundTrip) {
  // Before the first save both members are present and empty, not missing or null.
  const json empty = json::parse(R"({"firstSeen":{},"lastScanPaths":[]})");
  EXPECT_EQ(host.call("get_skill_scan_state")["ok"], empty);

  // The values are chosen to break easily. 9007199254740993 is 2^53 + 1, which a double would
  // round to 9007199254740992; -5 tests the sign; the keys hold quotes and non-ASCII text; and the
  // repeated "/a" has to stay, in its place.
  const json first = {{"firstSeen",
                       {{"/home/u/.claude/skills/pdf", 1700000000123},
                        {"/项目/技能 \"q\"", -5},
                        {"/a", 9007199254740993}}},
                      {"lastScanPaths", {"/项目/技能 \"q\"", "/a", "/a"}}};
  EXPECT_EQ(host.call("save_skill_scan_state", first)["ok"], nullptr);
  EXPECT_EQ(host.call("get_skill_scan_state")["ok"], first);

  // A save replaces both members whole.
  const json second = {{"firstSeen", {{"/b", 1}}}, {"lastScanPaths", json::array()}};
  EXPECT_EQ(host.call("save_skill_scan_state", second)["ok"], nullptr);
  EXPECT_EQ(host.call("get_skill_scan_state")["ok"], second);
  // The first process has ended before the second starts, so what the second reads must come from
  // storage.
  EXPECT_EQ(host.finish(), 0);

  // The state outlives the process.
  HeadlessProcess again(home.environment());
  EXPECT_EQ(again.call("get_skill_scan_state")["ok"], second);
  // Saving two empty members brings back the same answer as a home that has never been saved to.
  EXPECT_EQ(again.call("save_skill_scan_state",
                       {{"firstSeen", json::object()}, {"lastScanPaths", json::array()}})["ok"],
            nullptr);
  EXPECT_EQ(again.call("get_skill_scan_state")["ok"], empty);
  EXPECT_EQ(again.finish(), 0);
}

TEST_F(ScanCommandsTest, BadScanStateArgumentsChangeNothing) {
  const json kept = {{"firstSeen", {{"/kept", 7}}}, {"lastScanPaths", {"/kept"}}};
  // A known state is stored first, so a refused save that wrote something would show in the last
  // comparison.
  ASSERT_EQ(host.call("save_skill_scan_state", kept)["ok"], nullptr);
  struct Case {
    const char* name;
    json args;
    std::string want;
  } const cases[] = {
      {"firstSeen missing",
       {{"lastScanPaths", json::array()}},
       "invalid args `firstSeen` for command `save_skill_scan_state`: command "
       "save_skill_scan_state missing required key firstSeen"},
      {"lastScanPaths missing",
       {{"firstSeen", json::object()}},
       "invalid args `lastScanPaths` for command `save_skill_scan_state`: command "
       "save_skill_scan_state missing required key lastScanPaths"},
      {"firstSeen read first",
       {{"firstSeen", json::array()}, {"lastScanPaths", 3}},
       "invalid args `firstSeen` for command `save_skill_scan_state`: invalid type: sequence, "
       "expected a map"},
      {"a time that is a text",
       {{"firstSeen", {{"/x", "1"}}}, {"lastScanPaths", json::array()}},
       "invalid args `firstSeen` for command `save_skill_scan_state`: invalid type: string "
       "\"1\", expected i64"},
      {"a path that is a number",
       {{"firstSeen", json::object()}, {"lastScanPaths", {1}}},
       "invalid args `lastScanPaths` for command `save_skill_scan_state`: invalid type: integer "
       "`1`, expected a string"},
  };
  // In the third case both members are wrong and only firstSeen is reported, which pins the order
  // of reading.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host.call("save_skill_scan_state", c.args)["err"], c.want);
  }
  // Some refused calls carried one valid empty member. Had the members been stored one at a time,
  // that one would have wiped its half of the kept state.
  EXPECT_EQ(host.call("get_skill_scan_state")["ok"], kept);
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
