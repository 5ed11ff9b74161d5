// The tray writes its icon only into the private runtime folder: without one it refuses.
#include "host/gtk/tray_indicator.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmor::host::gtk {
namespace {

TEST(TrayIndicatorTest, WithoutAPrivateRuntimeFolderWritesNothing) {
  GBytes* png = g_bytes_new_static("\x89PNG", 4);
  const bool icons_before = std::filesystem::exists("/icons");
  TrayIndicator tray("com.velmor.test", png, "");
  g_bytes_unref(png);
  const auto created = tray.create(platform::TraySpec{});
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error().text, "failed to create the tray icon: no private runtime folder");
  EXPECT_EQ(std::filesystem::exists("/icons"), icons_before);
}

}  // namespace
}  // namespace velmor::host::gtk
