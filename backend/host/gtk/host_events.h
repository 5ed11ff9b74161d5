// The page's subscriptions to native events (plugin:event|listen and unlisten).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velmor::host::gtk {

// An event name is non-empty and made of ASCII letters, digits, '-', '/', ':' and '_'.
bool valid_event_name(std::string_view name);

class EventListeners {
 public:
  // Records a subscription and returns its id. Fails with "invalid event name: {name}".
  [[nodiscard]] Result<unsigned> listen(std::string_view event);
  // Ends a subscription; an unknown id is no error (the page may release twice).
  void unlisten(unsigned id);
  // True while at least one subscription to `event` exists.
  bool has_listener(std::string_view event) const;

 private:
  std::map<unsigned, std::string> listeners_;
  unsigned next_id_ = 1;
};

}  // namespace velmor::host::gtk
