// Making content durable before its last other copy goes: the content's file system is synced,
// and so is the database's when it lives elsewhere (its commits do not wait for the disk, so the
// rows that name the new place must reach storage before the old copy is removed).
#include "fs/durable_content.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fs/folder_move.h"
#include "support/faulty_file_ops.h"
#include "support/fixture_tree.h"
#include "support/sync_order.h"

namespace velmor::fs {
namespace {

namespace stdfs = std::filesystem;
using platform::EntryStat;
using platform::OsResult;
using testing::FaultyFileOps;
using testing::TempDir;
using testing::write_file;

// Entries below `elsewhere` report another file system than everything else.
class TwoFileSystemOps : public FaultyFileOps {
 public:
  explicit TwoFileSystemOps(stdfs::path elsewhere) : elsewhere_(std::move(elsewhere)) {}

  OsResult<EntryStat> lstat(const stdfs::path& path) override {
    auto found = FaultyFileOps::lstat(path);
    const auto relative = path.lexically_relative(elsewhere_);
    if (found && !relative.empty() && *relative.begin() != "..") found->device += 1;
    return found;
  }

 private:
  stdfs::path elsewhere_;
};

// The database file make_durable knows of while it lives.
class RegisteredDatabase {
 public:
  explicit RegisteredDatabase(const stdfs::path& file) { register_database_file(file); }
  ~RegisteredDatabase() { register_database_file({}); }
  RegisteredDatabase(const RegisteredDatabase&) = delete;
  RegisteredDatabase& operator=(const RegisteredDatabase&) = delete;
};

std::vector<stdfs::path> synced_paths(const FaultyFileOps& ops) {
  std::vector<stdfs::path> synced;
  for (const auto& call : ops.log()) {
    if (call.op == "sync_file_system") synced.push_back(call.path);
  }
  return synced;
}

TEST(DurableContentTest, SyncsTheDatabaseFileSystemOnlyWhenItIsNotTheContents) {
  TempDir dir;
  const stdfs::path content = dir / "library" / "skill";
  write_file(content / "SKILL.md", "skill");
  const stdfs::path near_db = dir / "data" / "velmor.db";
  const stdfs::path far_db = dir / "mounted" / "velmor.db";
  write_file(near_db, "rows");
  write_file(far_db, "rows");

  struct Case {
    std::string name;
    std::optional<stdfs::path> database;
    bool unreadable;  // the database file cannot be examined
    std::vector<stdfs::path> synced;
  };
  const std::vector<Case> cases = {
      {"no database registered", std::nullopt, false, {content}},
      {"database beside the content", near_db, false, {content}},
      {"database on another file system", far_db, false, {content, far_db}},
      {"database that cannot be examined", near_db, true, {content, near_db}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoFileSystemOps ops(dir / "mounted");
    if (c.unreadable) {
      ops.fail_when([&](const testing::FileCall& call) -> std::optional<int> {
        if (call.op == "lstat" && call.path == near_db) return EIO;
        return std::nullopt;
      });
    }
    std::optional<RegisteredDatabase> registered;
    if (c.database) registered.emplace(*c.database);
    make_durable(content, ops);
    EXPECT_EQ(synced_paths(ops), c.synced);
  }
}

TEST(DurableContentTest, AMoveAcrossFileSystemsSyncsTheDatabaseBeforeTheSourceGoes) {
  TempDir dir;
  const stdfs::path source = dir / "agent" / "skill";
  const stdfs::path destination = dir / "library" / "skill";
  const stdfs::path database = dir / "mounted" / "velmor.db";
  write_file(source / "SKILL.md", "skill");
  write_file(database, "rows");
  RegisteredDatabase registered(database);
  TwoFileSystemOps ops(dir / "mounted");
  ops.fail_when([](const testing::FileCall& call) -> std::optional<int> {
    if (call.op == "rename") return EXDEV;
    return std::nullopt;
  });
  ASSERT_TRUE(move_dir_by_copy(source, destination, ops).has_value());
  const auto is_source = [&](const stdfs::path& path) { return path == source; };
  testing::expect_synced_before_removal(ops, destination, is_source);
  testing::expect_synced_before_removal(ops, database, is_source);
}

}  // namespace
}  // namespace velmor::fs
