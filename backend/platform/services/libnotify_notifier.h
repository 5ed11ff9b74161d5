// Notifications through libnotify (org.freedesktop.Notifications on the session bus).
#pragma once

#include <mutex>
#include <string>

#include "platform/notifier.h"

namespace velmor::platform {

class LibnotifyNotifier final : public Notifier {
 public:
  explicit LibnotifyNotifier(std::string app_name) : app_name_(std::move(app_name)) {}
  Result<void> show(std::string_view title, std::string_view body) override;

 private:
  std::string app_name_;
  std::mutex mutex_;  // libnotify keeps global state; one notification at a time
};

}  // namespace velmor::platform
