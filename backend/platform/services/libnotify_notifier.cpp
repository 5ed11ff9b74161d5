// One NotifyNotification per call, shown synchronously; the server's error text is passed on.
#include "platform/services/libnotify_notifier.h"

#include "platform/services/desktop_libraries.h"

namespace velmor::platform {

// Shows one notification through the function table and turns a failure into a Result; the lock
// covers initialisation, showing and error clean-up, so threads sharing this notifier cannot
// interleave their libnotify calls.
Result<void> LibnotifyNotifier::show(std::string_view title, std::string_view body) {
  auto loaded = desktop_calls();
  if (!loaded) return fail(loaded.error());
  const DesktopCalls& calls = **loaded;
  std::lock_guard lock(mutex_);
  if (!calls.notify_is_initted()) calls.notify_init(app_name_.c_str());
  // A string_view need not end in a null byte, and libnotify takes C strings, hence the copies.
  const std::string summary(title);
  const std::string text(body);
  NotifyNotification* notification =
      calls.notification_new(summary.c_str(), text.c_str(), nullptr);
  GError* error = nullptr;
  const gboolean shown = calls.notification_show(notification, &error);
  calls.object_unref(notification);
  if (shown) return {};
  std::string message = error != nullptr && error->message != nullptr
                            ? error->message
                            : "the notification could not be shown";
  if (error != nullptr) calls.error_free(error);
  return fail(std::move(message));
}

}  // namespace velmor::platform
