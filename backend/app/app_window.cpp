// Window and tray behaviour shared by every host; the host carries out the window requests.
#include "app/app_window.h"

#include <chrono>
#include <thread>

namespace velmor {

// Routes tray clicks, a second launch and the start-up fallback to the host's window and exit
// controls. The three ways of showing the window meet in one function, which does nothing when the
// host has no window.
void show_main_window(AppHandle& app) {
  if (auto* window = app.platform().window) window->show_main_window();
}

void on_second_instance(AppHandle& app) { show_main_window(app); }

void on_menu_event(AppHandle& app, std::string_view item_id) {
  if (item_id == kTrayShowId) {
    show_main_window(app);
  } else if (item_id == kTrayQuitId) {
    if (auto* control = app.platform().control) control->request_exit(0);
  }
}

Result<void> create_tray(AppHandle& app) {
  platform::TraySpec menu;
  menu.tooltip = std::string(kTrayTooltip);
  menu.items = {{std::string(kTrayShowId), std::string(kTrayShowText)},
                {std::string(kTrayQuitId), std::string(kTrayQuitText)}};
  // The callback keeps a reference, so the application handle must outlive the tray.
  menu.on_menu_event = [&app](std::string_view id) { on_menu_event(app, id); };
  return app.platform().tray->create(std::move(menu));
}

void show_main_window_fallback(AppHandle& app, std::chrono::milliseconds delay) {
  // This blocks the calling thread for the whole delay, so start-up runs it on a detached one.
  std::this_thread::sleep_for(delay);
  auto* window = app.platform().window;
  if (window == nullptr) return;
  const std::optional<bool> visible = window->main_window_visible();
  // An unknown visibility leaves the window alone; only a known hidden one is shown.
  if (visible.has_value() && !*visible) show_main_window(app);
}

}  // namespace velmor
