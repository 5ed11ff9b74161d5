// The critical-failure notification: its texts cleaned, then shown by the platform's notifier.
#pragma once

#include <string_view>

#include "base/result.h"
#include "platform/notifier.h"

namespace velmor::desktop {

// Shows `title` and `message` cleaned by redact_failure_text (at most 60 and 180 characters).
// Fails with "通知内容无效" when either is empty after cleaning, or with the notifier's error.
Result<void> notify_critical_failure(platform::Notifier& notifier, std::string_view title,
                                     std::string_view message);

}  // namespace velmor::desktop
