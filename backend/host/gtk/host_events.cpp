// Subscriptions live on the main thread with the rest of the host operations.
#include "host/gtk/host_events.h"

#include <fmt/format.h>

#include <algorithm>

namespace velmor::host::gtk {

// Checks event names and keeps the page's subscriptions in a map from id to event name, so that
// the same event can be subscribed to several times and each subscription ends on its own.
bool valid_event_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

Result<unsigned> EventListeners::listen(std::string_view event) {
  if (!valid_event_name(event)) return fail(fmt::format("invalid event name: {}", event));
  // Ids start at 1, and unlisten does not give one back, so a late second release does not hit a
  // newer subscription.
  const unsigned id = next_id_++;
  listeners_.emplace(id, std::string(event));
  return id;
}

void EventListeners::unlisten(unsigned id) { listeners_.erase(id); }

bool EventListeners::has_listener(std::string_view event) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const auto& entry) { return entry.second == event; });
}

}  // namespace velmor::host::gtk
