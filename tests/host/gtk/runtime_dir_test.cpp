// The private runtime folder: where it goes for each kind of base, and that a name another user
// (or a link) took first is never used.
#include "host/gtk/runtime_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "base/uuid.h"

namespace velmor::host::gtk {
namespace {

namespace stdfs = std::filesystem;

// A fresh base folder standing in for XDG_RUNTIME_DIR, with the variable pointed at it, and an
// identifier of its own so that the /tmp fallback never meets another run's folder.
class RuntimeDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it has to be a writable buffer and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmor-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    // An unset variable leaves old_ empty, which lets TearDown tell "unset" from "set to an empty
    // text".
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
  }
  void TearDown() override {
    if (old_) {
      setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    stdfs::remove_all(base_, ignored);
    // The fallback test makes its folder directly in /tmp, outside base_, so it is looked for by
    // name. The identifier holds a fresh uuid, which keeps the match to this test's own folders.
    for (const auto& entry : stdfs::directory_iterator("/tmp", ignored)) {
      if (entry.path().filename().string().starts_with(identifier_)) {
        stdfs::remove_all(entry.path(), ignored);
      }
    }
  }
  // Makes the base shared like /tmp: everyone may create names in it.
  void share_base() const { ASSERT_EQ(::chmod(base_.c_str(), 01777), 0); }
  // The name used where other users can create entries too: for user 1000 it is the identifier
  // followed by "-1000".
  std::string shared_name() const { return identifier_ + "-" + std::to_string(::getuid()); }

  static void expect_private(const std::string& dir) {
    struct stat st {};
    // lstat does not follow links, so a link to a private folder fails the folder check below.
    ASSERT_EQ(::lstat(dir.c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }

  stdfs::path base_;
  std::string identifier_ = "velmor-test-" + uuid_text();
  std::optional<std::string> old_;
};

TEST_F(RuntimeDirTest, UsesThePlainNameInTheUsersOwnBase) {
  ASSERT_EQ(::chmod(base_.c_str(), 0700), 0);
  const std::string dir = private_runtime_dir(identifier_);
  EXPECT_EQ(dir, (base_ / identifier_).string());
  expect_private(dir);
  EXPECT_EQ(private_runtime_dir(identifier_), dir);  // the same folder on the next start
}

TEST_F(RuntimeDirTest, NamesTheUserInASharedBase) {
  share_base();
  const std::string dir = private_runtime_dir(identifier_);
  EXPECT_EQ(dir, (base_ / shared_name()).string());
  expect_private(dir);
  // The plain name carries no user, so it must not be created in a shared base even in passing.
  EXPECT_FALSE(stdfs::exists(base_ / identifier_));
}

TEST_F(RuntimeDirTest, ANameTakenFirstIsNeverUsed) {
  share_base();
  const stdfs::path decoy = base_ / "decoy";
  stdfs::create_directories(decoy);
  const stdfs::path taken = base_ / shared_name();
  struct Case {
    const char* name;
    std::function<void()> take;
    bool root_only;
  };
  const Case cases[] = {
      {"a link to another folder", [&] { stdfs::create_directory_symlink(decoy, taken); }, false},
      {"a folder others may enter",
       [&] {
         stdfs::create_directory(taken);
         ::chmod(taken.c_str(), 0777);
       },
       false},
      {"a file", [&] { std::ofstream(taken) << "x"; }, false},
      {"another user's folder",
       [&] {
         stdfs::create_directory(taken);
         ::chmod(taken.c_str(), 0700);
         ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Giving a folder to another user needs root, so this case is left out for ordinary users.
    if (c.root_only && ::geteuid() != 0) continue;
    std::error_code ignored;
    // For a link this removes the link itself and not its target, so the decoy lasts through all
    // cases.
    stdfs::remove_all(taken, ignored);
    c.take();
    const std::string dir = private_runtime_dir(identifier_);
    ASSERT_FALSE(dir.empty());
    // A taken name is passed over for a longer one: the same name, a dash and some further text.
    EXPECT_TRUE(dir.starts_with(taken.string() + "-")) << dir;
    expect_private(dir);
    // Anything in the decoy would mean that the planted link had been followed.
    EXPECT_TRUE(stdfs::is_empty(decoy));
    stdfs::remove_all(dir);
  }
}

TEST_F(RuntimeDirTest, FallsBackToTmpWithTheUserInTheName) {
  // The cast gives the list one element type, as a bare nullptr would not match the texts. The
  // folder from the first pass stays in place, so the later passes also show that the user's own
  // folder in /tmp is accepted again.
  for (const char* runtime :
       {static_cast<const char*>(nullptr), "relative/runtime", "/nonexistent/velmor-runtime"}) {
    SCOPED_TRACE(runtime != nullptr ? runtime : "unset");
    if (runtime != nullptr) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    const std::string dir = private_runtime_dir(identifier_);
    EXPECT_EQ(dir, "/tmp/" + shared_name());
    expect_private(dir);
  }
}

}  // namespace
}  // namespace velmor::host::gtk
