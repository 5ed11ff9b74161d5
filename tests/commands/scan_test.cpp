// The scan commands through the headless host: scan source folders as the page adds them.
#include <gtest/gtest.h>

#include "support/headless_process.h"
#include "support/temp_home.h"
#include "sync/fixture_tree.h"

namespace velmor {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HeadlessProcess;
using testing::make_link;
using testing::TempHome;
using testing::write_file;

class ScanCommandsTest : public ::testing::Test {
 protected:
  TempHome home;
  HeadlessProcess host{home.environment()};
};

TEST_F(ScanCommandsTest, CanonicalizeScanSourcePathAnswers) {
  const fs::path project = home.root() / "work" / "project";
  fs::create_directories(project);
  make_link(project, home.root() / "project-link");
  write_file(home.root() / "a-file", "x");
  const std::string real = fs::canonical(project).string();
  struct Case {
    const char* name;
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
    answer.erase("id");
    EXPECT_EQ(answer, c.want);
  }
  // The OS text after the fixed part is not pinned.
  const json missing =
      host.call("canonicalize_scan_source_path", {{"path", (home.root() / "missing").string()}});
  const std::string prefix = "无法访问扫描目录：";
  ASSERT_TRUE(missing.contains("err")) << missing.dump();
  EXPECT_TRUE(missing["err"].get<std::string>().starts_with(prefix));
  EXPECT_GT(missing["err"].get<std::string>().size(), prefix.size());
  EXPECT_EQ(host.call("canonicalize_scan_source_path", json::object())["err"],
            "invalid args `path` for command `canonicalize_scan_source_path`: command "
            "canonicalize_scan_source_path missing required key path");
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace velmor
