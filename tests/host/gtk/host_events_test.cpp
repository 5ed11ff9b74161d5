/*
 * Checks which event names are accepted and that an event counts as listened to until the last of
 * its subscriptions is released.
 */
#include "host/gtk/host_events.h"

#include <gtest/gtest.h>

namespace velmor::host::gtk {
namespace {

TEST(HostEventsTest, ValidatesEventNames) {
  struct Case {
    const char* name;
    bool valid;
  };
  // Letters, digits and the marks - / : _ pass; an empty name, a blank, a dot and a non-ASCII
  // letter do not.
  const Case cases[] = {{"scan-sources-changed", true}, {"a/b:c_d-1", true}, {"", false},
                        {"has space", false},           {"dot.ted", false},  {"名", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valid_event_name(c.name), c.valid);
  }
}

TEST(HostEventsTest, TracksSubscriptionsUntilReleased) {
  EventListeners listeners;
  auto first = listeners.listen("scan-sources-changed");
  auto second = listeners.listen("scan-sources-changed");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(listeners.has_listener("scan-sources-changed"));
  listeners.unlisten(*first);
  EXPECT_TRUE(listeners.has_listener("scan-sources-changed"));
  listeners.unlisten(*second);
  // Releasing an identifier a second time must do no harm.
  listeners.unlisten(*second);
  EXPECT_FALSE(listeners.has_listener("scan-sources-changed"));
  auto bad = listeners.listen("bad name");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "invalid event name: bad name");
}

}  // namespace
}  // namespace velmor::host::gtk
