// Start-up of the real program over a database: a fresh folder gets a migrated velmor.db, and a
// database that cannot be used ends start-up without being changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "db/db_test_support.h"
#include "db/migrations.h"
#include "support/headless_process.h"
#include "support/temp_home.h"

namespace velmor::db {
namespace {

using testing::oracle_sha256;
using testing::scalar;
using velmor::testing::HeadlessProcess;
using velmor::testing::TempHome;

std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes a file unwritable for this process for the guard's life. Root ignores permission bits,
// so root gets the immutable attribute instead; where neither works the guard reports it.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::filesystem::path file) : file_(std::move(file)) {
    if (geteuid() != 0) {
      std::error_code error;
      std::filesystem::permissions(file_, std::filesystem::perms::owner_read, error);
      active_ = !error;
      return;
    }
    active_ = set_immutable(true);
  }
  ~ReadOnlyFile() {
    if (!active_) return;
    if (geteuid() == 0) {
      set_immutable(false);
    } else {
      std::error_code ignored;
      std::filesystem::permissions(file_, std::filesystem::perms::owner_all, ignored);
    }
  }
  bool active() const { return active_; }

 private:
  bool set_immutable(bool on) {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }
  std::filesystem::path file_;
  bool active_ = false;
};

// Runs the headless program to its end; returns its exit code and standard error.
std::pair<int, std::string> start_and_finish(const TempHome& home) {
  HeadlessProcess host(home.environment());
  const int code = host.finish();
  return {code, host.stderr_text()};
}

TEST(DatabaseStartupTest, FreshStartMigratesAndASecondStartKeepsEverything) {
  TempHome home;
  auto [code, error] = start_and_finish(home);
  ASSERT_EQ(code, 0) << error;
  const auto file = home.app_data() / "velmor.db";
  {
    Connection look = testing::open_scratch(file);
    EXPECT_EQ(scalar(look, "SELECT count(*) FROM _migrations"), std::to_string(kMigrationCount));
    EXPECT_EQ(scalar(look, "SELECT name FROM _migrations ORDER BY id DESC LIMIT 1"),
              "039_creator_workspace_attributions");
    EXPECT_EQ(scalar(look, "PRAGMA journal_mode"), "wal");
  }
  const std::string before = file_bytes(file);
  auto [second_code, second_error] = start_and_finish(home);
  ASSERT_EQ(second_code, 0) << second_error;
  EXPECT_EQ(file_bytes(file), before);
}

TEST(DatabaseStartupTest, AnUnusableDatabaseEndsStartUpAndIsNotChanged) {
  struct Case {
    const char* name;
    // Prepares velmor.db in the application data folder (after a first, good start where the
    // case needs a real database); returns false when the machine cannot set the case up.
    std::function<bool(const std::filesystem::path& file, std::unique_ptr<ReadOnlyFile>& hold)>
        prepare;
    std::string error_start;
    bool exact;
    bool after_a_good_start;
  } cases[] = {
      {"not a database",
       [](const std::filesystem::path& file, auto&) {
         std::filesystem::create_directories(file.parent_path());
         std::ofstream(file, std::ios::binary) << std::string(8192, '\x5a');
         return true;
       },
       "failed to initialize database: sqlite error: ", false, false},
      {"changed migration",
       [](const std::filesystem::path& file, auto&) {
         Connection look = testing::open_scratch(file);
         return look
             .execute("UPDATE _migrations SET checksum = ?1 WHERE name = '001_initial_schema'",
                      oracle_sha256("CREATE TABLE devices (id TEXT);"))
             .has_value();
       },
       "failed to initialize database: sqlite error: migration 001_initial_schema checksum "
       "mismatch: 迁移文件内容与已应用版本不一致\n",
       true, true},
      {"read-only file",
       [](const std::filesystem::path& file, std::unique_ptr<ReadOnlyFile>& hold) {
         hold = std::make_unique<ReadOnlyFile>(file);
         return hold->active();
       },
       "failed to initialize database: sqlite error: ", false, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    const auto file = home.app_data() / "velmor.db";
    if (c.after_a_good_start) {
      auto [code, error] = start_and_finish(home);
      ASSERT_EQ(code, 0) << error;
    }
    std::unique_ptr<ReadOnlyFile> hold;
    if (!c.prepare(file, hold)) {
      ADD_FAILURE() << "cannot make the file read-only on this machine";
      continue;
    }
    const std::string before = file_bytes(file);
    auto [code, error] = start_and_finish(home);
    EXPECT_NE(code, 0);
    if (c.exact) {
      EXPECT_EQ(error, c.error_start);
    } else {
      EXPECT_TRUE(error.starts_with(c.error_start)) << error;
      EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    EXPECT_EQ(file_bytes(file), before);
    // Start-up stopped at the database: the steps after it did not run.
    if (!c.after_a_good_start) {
      EXPECT_FALSE(std::filesystem::exists(home.app_data() / "system-assets"));
    }
  }
}

}  // namespace
}  // namespace velmor::db
