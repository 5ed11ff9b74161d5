// Which program file an update replaces, and that a link to it stays a link.
#include "platform/posix/executable_updater.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/temp_home.h"

namespace velmor::platform {
namespace {

namespace stdfs = std::filesystem;

// Checks which file installed_program_file picks from APPIMAGE, APPDIR and the running executable,
// and that ExecutableUpdater writes to the file behind a link. The fixture puts an image and a
// link to it in a temporary home and clears both variables; each test then sets what it needs, and
// ScopedEnv restores the earlier values at the end. This helper reads the installed bytes back for
// comparison.
std::string read_file(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets (or, for nullopt, removes) one environment variable and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before set() runs, since changing the environment can invalidate the
    // pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  // No value removes the variable, which is different from setting it to an empty string.
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

class ProgramFileTest : public ::testing::Test {
 protected:
  ProgramFileTest() {
    stdfs::create_directories(image.parent_path());
    std::ofstream(image) << "the installed AppImage";
    stdfs::create_symlink(image, link);
  }

  testing::TempHome home;
  // Resolved first, so that the paths built from it compare equal to resolved results.
  const stdfs::path root = stdfs::canonical(home.root());
  const stdfs::path image = root / "Applications" / "Velmor-0.6.6.AppImage";
  const stdfs::path link = root / "velmor";
  const stdfs::path running = stdfs::canonical("/proc/self/exe");
  // Used as APPDIR, this is a folder that really contains the running program.
  const std::string running_folder = running.parent_path().string();
  ScopedEnv appimage{"APPIMAGE", std::nullopt};
  ScopedEnv appdir{"APPDIR", std::nullopt};
};

TEST_F(ProgramFileTest, TrustsAppImageOnlyWhenItsRuntimeStartedThisProcess) {
  const struct {
    const char* name;
    std::optional<std::string> appimage, appdir;
    // The value running means that APPIMAGE was ignored. "/" contains every program and so proves
    // nothing, and "//./" is the same folder spelled differently.
    stdfs::path want;
  } cases[] = {
      {"no AppImage", std::nullopt, running_folder, running},
      {"inherited without APPDIR", image.string(), std::nullopt, running},
      {"another program's mount", image.string(), root.string(), running},
      {"APPDIR is the executable itself", image.string(), running.string(), running},
      {"APPDIR is the root", image.string(), "/", running},
      {"APPDIR names the root another way", image.string(), "//./", running},
      {"relative APPIMAGE", "Applications/Velmor-0.6.6.AppImage", running_folder, running},
      {"missing file", (root / "gone.AppImage").string(), running_folder, running},
      {"a folder", root.string(), running_folder, running},
      {"own", image.string(), running_folder, image},
      {"own, through a link", link.string(), running_folder, image},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set in each round, so nothing carries over from the previous case.
    appimage.set(c.appimage);
    appdir.set(c.appdir);
    auto file = installed_program_file();
    ASSERT_TRUE(file.has_value()) << file.error().text;
    EXPECT_EQ(*file, c.want);
  }
}

TEST_F(ProgramFileTest, AnUpdateReplacesTheFileTheLinkLeadsTo) {
  appimage.set(link.string());
  appdir.set(running_folder);
  // Never let this test replace the test program itself.
  ASSERT_EQ(installed_program_file().value_or(running), image);
  // With no fixed target, the updater has to find the file through the environment set above.
  ExecutableUpdater updater(UpdateTrust{}, std::nullopt);
  const std::string package = "#!/bin/sh\necho 0.6.7\n";
  ASSERT_TRUE(updater.install(
      std::span(reinterpret_cast<const std::uint8_t*>(package.data()), package.size())));
  EXPECT_TRUE(stdfs::is_symlink(link));
  // read_symlink does not follow the link, so this shows that its own target is unchanged.
  EXPECT_EQ(stdfs::read_symlink(link), image);
  EXPECT_EQ(read_file(image), package);
  struct stat st {};
  ASSERT_EQ(::stat(image.c_str(), &st), 0);
  // The image was created without execute permission, so 0755 must come from the install.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Only the image may be left in its folder, with no temporary file beside it.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(image.parent_path()), {}), 1);
}

TEST_F(ProgramFileTest, AFixedTargetThatIsALinkKeepsTheLink) {
  // Both variables are unset here, so the target comes from the argument alone.
  ExecutableUpdater updater(UpdateTrust{}, link);
  const std::string package = "new";
  ASSERT_TRUE(updater.install(
      std::span(reinterpret_cast<const std::uint8_t*>(package.data()), package.size())));
  EXPECT_TRUE(stdfs::is_symlink(link));
  EXPECT_EQ(read_file(image), "new");
}

}  // namespace
}  // namespace velmor::platform
