/*
 * Checks starting the program at login through a desktop entry in the user's configuration folder.
 * The first tests cover the pure text functions: quoting the Exec value, building the entry and
 * judging whether a text is enabled. The fixture then gives each later test its own configuration
 * folder and AppImage variables, so that enable, disable and the choice of executable run against
 * real files. The environment is shared by the whole process, so these tests must not run in
 * parallel threads.
 */
#include "host/gtk/host_autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmor::host::gtk {
namespace {

namespace stdfs = std::filesystem;

TEST(HostAutostartTest, QuotesExecValuesAsDesktopEntriesRequire) {
  struct Case {
    const char* name;
    const char* path;
    const char* exec;
  };
  // A percent sign begins a field code in Exec, so it is doubled, but it does not call for quotes.
  // A dollar sign or quote gets one backslash inside quotes, while a single backslash in the path
  // becomes four in the file.
  const Case cases[] = {
      {"plain path", "/opt/Velmor/velmor", "/opt/Velmor/velmor"},
      {"blank", "/home/a b/Velmor.AppImage", "\"/home/a b/Velmor.AppImage\""},
      {"percent", "/opt/100%/velmor", "/opt/100%%/velmor"},
      {"dollar and quote", "/opt/$x\"y/v", "\"/opt/\\$x\\\"y/v\""},
      {"backslash", "/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(desktop_exec_value(c.path), c.exec);
  }
}

TEST(HostAutostartTest, EntryStartsTheProgramWithoutArguments) {
  EXPECT_EQ(autostart_entry_text("Velmor", "/opt/velmor"),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Velmor\n"
            "Comment=Velmor startup script\nExec=/opt/velmor\nStartupNotify=false\n"
            "Terminal=false\n");
  EXPECT_EQ(autostart_entry_path("/c", "Velmor"), stdfs::path("/c/autostart/Velmor.desktop"));
}

TEST(HostAutostartTest, HiddenTrueInTheEntryGroupDisables) {
  struct Case {
    const char* name;
    const char* text;
    bool enabled;
  };
  // Blanks around the key and value and a carriage return at the line end are ignored, and a
  // Hidden line counts only in the [Desktop Entry] group. Empty text is enabled since nothing in
  // it says otherwise; a missing file, tested below, is disabled.
  const Case cases[] = {
      {"ordinary entry", "[Desktop Entry]\nExec=/x\n", true},
      {"hidden", "[Desktop Entry]\nExec=/x\nHidden=true\n", false},
      {"hidden with blanks", "[Desktop Entry]\n Hidden = true \r\n", false},
      {"hidden false", "[Desktop Entry]\nHidden=false\n", true},
      {"hidden in another group", "[Desktop Entry]\nExec=/x\n[Desktop Action a]\nHidden=true\n",
       true},
      {"empty file", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(autostart_text_enabled(c.text), c.enabled);
  }
}

// Points XDG_CONFIG_HOME at a fresh folder for one test, and APPIMAGE at a program file in it as
// the AppImage runtime would for this process (APPDIR holding the running executable).
class AutostartFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmor-autostart-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Links are resolved here so that later path comparisons do not depend on how the temporary
    // folder is reached.
    root_ = stdfs::canonical(pattern);
    std::ofstream(image()) << "program";
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("APPIMAGE", image().c_str(), 1);
    // With APPDIR naming the folder of the test executable, APPIMAGE is taken as this program's
    // own.
    setenv("APPDIR", stdfs::canonical("/proc/self/exe").parent_path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("APPIMAGE");
    unsetenv("APPDIR");
    std::error_code ignored;
    // The overload with an error code keeps a failed clean-up from throwing.
    stdfs::remove_all(root_, ignored);
  }
  stdfs::path entry() const { return root_ / "config" / "autostart" / "Velmor.desktop"; }
  // The blank in the name is deliberate: it makes the Exec value need quotes.
  stdfs::path image() const { return root_ / "Velmor 1.AppImage"; }
  stdfs::path root_;
};

// A file that cannot be opened reads as empty text, so a missing entry shows up as a failed
// comparison.
std::string read(const stdfs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(AutostartFolder, EnableWritesTheEntryAndDisableRemovesIt) {
  // With no autostart folder yet, the answer is a successful "false" and not an error.
  auto before = autostart_is_enabled("Velmor");
  ASSERT_TRUE(before) << before.error().text;
  EXPECT_FALSE(*before);

  ASSERT_TRUE(autostart_enable("Velmor"));
  EXPECT_EQ(read(entry()), autostart_entry_text("Velmor", image().string()));
  // The line above builds its expected text with the program's own function, so this one checks
  // the quoted Exec line independently.
  EXPECT_NE(read(entry()).find("Exec=\"" + image().string() + "\"\n"), std::string::npos);
  EXPECT_TRUE(*autostart_is_enabled("Velmor"));
  // Only the entry itself is left in the folder: no temporary siblings.
  EXPECT_EQ(
      std::distance(stdfs::directory_iterator(entry().parent_path()), stdfs::directory_iterator()),
      1);

  ASSERT_TRUE(autostart_disable("Velmor"));
  EXPECT_FALSE(stdfs::exists(entry()));
  EXPECT_FALSE(*autostart_is_enabled("Velmor"));
  EXPECT_TRUE(autostart_disable("Velmor"));  // already off
}

TEST_F(AutostartFolder, AnEntryHiddenByTheDesktopCountsAsDisabled) {
  // Nothing has been enabled yet, so the folder must be made by hand before the entry can be
  // written.
  stdfs::create_directories(entry().parent_path());
  std::ofstream(entry()) << "[Desktop Entry]\nExec=/opt/velmor\nHidden=true\n";
  EXPECT_FALSE(*autostart_is_enabled("Velmor"));
  // Enabling must override the Hidden line already in the file; finding an entry there is not
  // enough.
  ASSERT_TRUE(autostart_enable("Velmor"));
  EXPECT_TRUE(*autostart_is_enabled("Velmor"));
}

TEST_F(AutostartFolder, StartsTheRunningProgramUnlessTheAppImageIsItsOwn) {
  const stdfs::path running = stdfs::canonical("/proc/self/exe");
  const std::string folder = running.parent_path().string();
  const std::string elsewhere = image().parent_path().string();  // does not hold the executable
  // An inherited APPIMAGE (another AppImage program's) is not ours: no APPDIR, or one that does
  // not hold the running executable.
  const struct {
    const char* name;
    const char* appdir;  // nullptr: unset
    bool own;
  } cases[] = {{"own", folder.c_str(), true},
               {"no APPDIR", nullptr, false},
               {"another mount", elsewhere.c_str(), false},
               {"APPDIR is the executable", running.c_str(), false},
               {"APPDIR is the root", "/", false}};
  // APPDIR must be a folder above the executable, not the executable itself. The root holds every
  // program and so proves nothing, which is why it is refused too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.appdir != nullptr) {
      setenv("APPDIR", c.appdir, 1);
    } else {
      // The fixture has already set APPDIR, so the unset case has to clear it.
      unsetenv("APPDIR");
    }
    auto executable = autostart_executable();
    ASSERT_TRUE(executable);
    EXPECT_EQ(stdfs::path(*executable), c.own ? image() : running);
  }
  // A matching APPDIR without APPIMAGE names no image file, so the running executable is used.
  unsetenv("APPIMAGE");
  setenv("APPDIR", folder.c_str(), 1);
  EXPECT_EQ(stdfs::path(*autostart_executable()), running);
}

}  // namespace
}  // namespace velmor::host::gtk
