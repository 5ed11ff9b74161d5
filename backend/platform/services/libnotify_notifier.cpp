// One NotifyNotification per call, shown synchronously; the server's error text is passed on.
#include "platform/services/libnotify_notifier.h"

#include <libnotify/notify.h>

namespace velmor::platform {

Result<void> LibnotifyNotifier::show(std::string_view title, std::string_view body) {
  std::lock_guard lock(mutex_);
  if (!notify_is_initted()) notify_init(app_name_.c_str());
  const std::string summary(title);
  const std::string text(body);
  NotifyNotification* notification =
      notify_notification_new(summary.c_str(), text.c_str(), nullptr);
  GError* error = nullptr;
  const gboolean shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (shown) return {};
  std::string message = error != nullptr && error->message != nullptr
                            ? error->message
                            : "the notification could not be shown";
  if (error != nullptr) g_error_free(error);
  return fail(std::move(message));
}

}  // namespace velmor::platform
