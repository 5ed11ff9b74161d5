// Writing exported files: create, truncate, empty content and failures.
#include "desktop/exported_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace velmor::desktop {
namespace {

namespace stdfs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExportedFileTest, CreatesAndReplacesWholeFiles) {
  testing::TempHome home;
  const stdfs::path file = home.root() / "invite.png";
  const Bytes png = {0x89, 'P', 'N', 'G', 0, 0xFF};
  ASSERT_TRUE(write_exported_file(file.string(), png).has_value());
  EXPECT_EQ(read_file(file), std::string(png.begin(), png.end()));

  std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
  ASSERT_TRUE(write_exported_file(file.string(), Bytes{'a', 'b'}).has_value());
  EXPECT_EQ(read_file(file), "ab");

  ASSERT_TRUE(write_exported_file(file.string(), Bytes{}).has_value());
  EXPECT_TRUE(stdfs::exists(file));
  EXPECT_EQ(stdfs::file_size(file), 0u);
}

TEST(ExportedFileTest, FailuresCreateNothing) {
  testing::TempHome home;
  const std::string cases[] = {
      (home.root() / "missing" / "invite.png").string(),
      home.root().string(),
      "",
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    const auto written = write_exported_file(path, Bytes{1, 2, 3});
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().text.starts_with("写入文件失败：")) << written.error().text;
    EXPECT_GT(written.error().text.size(), std::string("写入文件失败：").size());
  }
  EXPECT_FALSE(stdfs::exists(home.root() / "missing"));
}

}  // namespace
}  // namespace velmor::desktop
