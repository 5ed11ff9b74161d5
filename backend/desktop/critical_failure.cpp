// Cleaning and showing a critical-failure notification.
#include "desktop/critical_failure.h"

#include <string>

#include "desktop/messages.h"
#include "desktop/notification_text.h"

namespace velmor::desktop {

// Cleans both texts before checking them, so one made up only of control characters or white space
// counts as empty and stops the notification before the notifier is called.
Result<void> notify_critical_failure(platform::Notifier& notifier, std::string_view title,
                                     std::string_view message) {
  const std::string t = redact_failure_text(title, kTitleLimit);
  const std::string m = redact_failure_text(message, kMessageLimit);
  if (t.empty() || m.empty()) return fail(std::string(msg::kNotificationInvalid));
  return notifier.show(t, m);
}

}  // namespace velmor::desktop
