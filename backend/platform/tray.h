// The notification-area icon with its two-item menu.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace velmor::platform {

struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct TraySpec {
  std::string tooltip;
  std::vector<TrayMenuItem> items;
  // Called on the main thread with the chosen item's id.
  std::function<void(std::string_view id)> on_menu_event;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Builds and shows the icon; fails with the host's error text.
  virtual Result<void> create(TraySpec tray) = 0;
};

}  // namespace velmor::platform
