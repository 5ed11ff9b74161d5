// Every inspector variable goes; nothing else does.
#include "host/gtk/inspector_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace velmor::host::gtk {
namespace {

TEST(InspectorEnvironmentTest, RemovesEveryInspectorVariableAndNothingElse) {
  // The last name is the bare prefix with nothing after it, and it still goes. The kept names are
  // near misses: another WEBKIT_ variable, the prefix not at the start, and the prefix without its
  // closing underscore.
  const char* cleared[] = {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER",
                           "WEBKIT_INSPECTOR_SOME_FUTURE_ONE", "WEBKIT_INSPECTOR_"};
  const char* kept[] = {"WEBKIT_DISABLE_COMPOSITING_MODE", "XWEBKIT_INSPECTOR_SERVER",
                        "WEBKIT_INSPECTOR"};
  for (const char* name : cleared) ::setenv(name, "127.0.0.1:19222", 1);
  for (const char* name : kept) ::setenv(name, "1", 1);
  clear_inspector_variables();
  for (const char* name : cleared) EXPECT_EQ(std::getenv(name), nullptr) << name;
  for (const char* name : kept) {
    // The value is compared too, so a kept variable may not be emptied or rewritten.
    EXPECT_STREQ(std::getenv(name), "1") << name;
    ::unsetenv(name);
  }
}

}  // namespace
}  // namespace velmor::host::gtk
