// The update cache folder: version names, storing, reading and pruning.
#include "app_update/update_cache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/child_process.h"
#include "support/deep_folder.h"
#include "support/fixed_paths.h"
#include "support/temp_home.h"

namespace velmor::app_update {
namespace {

namespace stdfs = std::filesystem;

void write_file(const stdfs::path& file, const std::string& content) {
  stdfs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UpdateCacheTest, VersionMustBeOnePlainSegment) {
  const struct {
    const char* version;
    bool ok;
  } cases[] = {
      {"1.2.3", true}, {"1.2.3-beta.1+build-5", true},
      {"v1_2", true},  {"", false},
      {".", false},    {"..", false},
      {"../x", false}, {"a/b", false},
      {"/abs", false}, {"a\\b", false},
      {"1.0 ", false}, {"1.0\n", false},
      {"é", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(is_version_segment(c.version), c.ok);
  }
  EXPECT_FALSE(is_version_segment(std::string_view("a\0b", 3)));
}

TEST(UpdateCacheTest, CacheFolderLiesInTheCacheFolder) {
  testing::FixedPaths paths("/data", "/cache/com.velmor.desktop");
  EXPECT_EQ(app_update_cache_dir(paths), stdfs::path("/cache/com.velmor.desktop/app-updates"));
}

TEST(UpdateCacheTest, StoresAndReadsBackThePackage) {
  testing::TempHome home;
  const stdfs::path cache = home.cache_home() / "app-updates";
  const std::vector<std::uint8_t> package = {'E', 'L', 'F', 0, 1, 2};
  auto file = store_update_package(cache, "1.2.3", package);
  ASSERT_TRUE(file.has_value()) << file.error().text;
  EXPECT_EQ(*file, cache / "1.2.3" / "package.bin");
  EXPECT_EQ(read_update_package(cache, "1.2.3"), package);
  // A second store of the same version replaces the content whole.
  const std::vector<std::uint8_t> shorter = {'X'};
  ASSERT_TRUE(store_update_package(cache, "1.2.3", shorter).has_value());
  EXPECT_EQ(read_update_package(cache, "1.2.3"), shorter);
}

TEST(UpdateCacheTest, StoreFailuresNameTheirStep) {
  testing::TempHome home;
  const stdfs::path cache = home.cache_home() / "app-updates";
  write_file(cache, "a file where the folder should be");
  auto created = store_update_package(cache, "1.2.3", std::vector<std::uint8_t>{1});
  ASSERT_FALSE(created.has_value());
  EXPECT_TRUE(created.error().text.starts_with("更新缓存目录创建失败: ")) << created.error().text;

  const stdfs::path other = home.cache_home() / "other";
  stdfs::create_directories(other / "1.2.3" / "package.bin");  // a folder where the file goes
  auto written = store_update_package(other, "1.2.3", std::vector<std::uint8_t>{1});
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().text.starts_with("更新缓存写入失败: ")) << written.error().text;
}

TEST(UpdateCacheTest, ReadsOnlyNonEmptyRegularFiles) {
  testing::TempHome home;
  const stdfs::path cache = home.cache_home() / "app-updates";
  write_file(cache / "empty" / "package.bin", "");
  stdfs::create_directories(cache / "folder" / "package.bin");
  stdfs::create_directories(cache / "fifo");
  ASSERT_EQ(mkfifo((cache / "fifo" / "package.bin").c_str(), 0600), 0);
  for (const char* version : {"missing", "empty", "folder", "fifo"}) {
    SCOPED_TRACE(version);
    EXPECT_FALSE(read_update_package(cache, version).has_value());
  }
}

TEST(UpdateCacheTest, PruningKeepsTheVersionFilesAndLinks) {
  testing::TempHome home;
  const stdfs::path cache = home.cache_home() / "app-updates";
  write_file(cache / "1.0.0" / "package.bin", "old");
  write_file(cache / "1.1.0" / "package.bin", "new");
  write_file(cache / "0.9.0" / "nested" / "deep.bin", "older");
  write_file(cache / "notes.txt", "a file stays");
  write_file(home.root() / "outside" / "keep.bin", "outside");
  stdfs::create_directory_symlink(home.root() / "outside", cache / "link");

  clear_update_cache_dir(cache / "1.1.0/");

  EXPECT_FALSE(stdfs::exists(cache / "1.0.0"));
  EXPECT_FALSE(stdfs::exists(cache / "0.9.0"));
  EXPECT_EQ(read_file(cache / "1.1.0" / "package.bin"), "new");
  EXPECT_EQ(read_file(cache / "notes.txt"), "a file stays");
  EXPECT_TRUE(stdfs::is_symlink(cache / "link"));
  EXPECT_EQ(read_file(home.root() / "outside" / "keep.bin"), "outside");
}

TEST(UpdateCacheTest, RemovingTheCacheAcceptsAMissingFolder) {
  testing::TempHome home;
  testing::FixedPaths paths(home.data_home(), home.cache_home());
  ASSERT_TRUE(remove_app_update_cache(paths).has_value());
  write_file(home.cache_home() / "app-updates" / "1.0.0" / "package.bin", "x");
  write_file(home.cache_home() / "keep.txt", "x");
  ASSERT_TRUE(remove_app_update_cache(paths).has_value());
  EXPECT_FALSE(stdfs::exists(home.cache_home() / "app-updates"));
  EXPECT_TRUE(stdfs::exists(home.cache_home() / "keep.txt"));
}

TEST(UpdateCacheTest, RemovingADeepCacheNeedsFewDescriptors) {
  testing::TempHome home;
  testing::FixedPaths paths(home.data_home(), home.cache_home());
  testing::DeepChain chain(home.cache_home() / "app-updates" / "1.0.0", 1'000);
  // A child with few descriptors to spare: a removal holding one per level runs out.
  const int code = testing::run_in_child([&] {
    const rlimit few{200, 200};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 2;
    return remove_app_update_cache(paths).has_value() ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(stdfs::exists(home.cache_home() / "app-updates"));
}

}  // namespace
}  // namespace velmor::app_update
