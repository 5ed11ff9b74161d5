/*
 * Pins the list of granted plugin operations and the lookup that admits a name. The list is
 * checked for order, duplicates and its count per plugin, while the lookup is tried with granted
 * names and near misses. A change to the granted set has to be matched here in both the total and
 * its group's count.
 */
#include "host/gtk/capability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace velmor::host::gtk {
namespace {

TEST(CapabilityTest, GrantsExactly122OperationsByGroup) {
  const auto granted = granted_operations();
  ASSERT_EQ(granted.size(), 122u);
  EXPECT_TRUE(std::is_sorted(granted.begin(), granted.end()));
  // Equal names stand side by side in a sorted list, so comparing neighbours finds every
  // duplicate.
  EXPECT_EQ(std::adjacent_find(granted.begin(), granted.end()), granted.end());
  std::map<std::string, int> per_group;
  for (std::string_view name : granted) {
    ASSERT_TRUE(name.starts_with("plugin:")) << name;
    const auto bar = name.find('|');
    ASSERT_NE(bar, std::string_view::npos) << name;
    // The prefix "plugin:" is 7 long, so "plugin:window|close", with its bar at 13, counts under
    // the 6 characters "window".
    ++per_group[std::string(name.substr(7, bar - 7))];
  }
  const std::map<std::string, int> expected = {
      {"app", 8},   {"autostart", 3}, {"clipboard-manager", 2}, {"dialog", 3}, {"event", 4},
      {"image", 5}, {"menu", 22},     {"notification", 16},     {"path", 8},   {"resources", 1},
      {"shell", 1}, {"tray", 12},     {"webview", 4},           {"window", 33}};
  EXPECT_EQ(per_group, expected);
}

TEST(CapabilityTest, AdmitsTheOperationsTheInterfaceUsesAndRefusesOthers) {
  struct Case {
    const char* name;
    bool allowed;
  };
  // Names must match exactly: a trailing blank, capitals or a missing operation part is enough to
  // be refused, as is an ungranted operation of a granted plugin.
  const Case cases[] = {
      {"plugin:window|minimize", true},
      {"plugin:window|toggle_maximize", true},
      {"plugin:window|close", true},
      {"plugin:window|start_dragging", true},
      {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},
      {"plugin:clipboard-manager|write_text", true},
      {"plugin:clipboard-manager|write_image", true},
      {"plugin:dialog|open", true},
      {"plugin:dialog|save", true},
      {"plugin:shell|open", true},
      {"plugin:app|version", true},
      {"plugin:autostart|is_enabled", true},
      {"plugin:window|hide", false},
      {"plugin:clipboard-manager|read_text", false},
      {"plugin:fs|read_file", false},
      {"plugin:shell|execute", false},
      {"plugin:window|minimize ", false},
      {"PLUGIN:window|minimize", false},
      {"plugin:window", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(capability_allows(c.name), c.allowed);
  }
}

}  // namespace
}  // namespace velmor::host::gtk
