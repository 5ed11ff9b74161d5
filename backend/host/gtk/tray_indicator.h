// The tray icon through Ayatana AppIndicator (StatusNotifierItem).
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/tray.h"

typedef struct _AppIndicator AppIndicator;

namespace velmor::host::gtk {

class TrayIndicator final : public platform::Tray {
 public:
  // `icon_png` is the default window icon; `runtime_dir` is the user's private runtime folder,
  // where the icon file is placed for the indicator service to load. Without one (empty) the
  // tray cannot be created.
  TrayIndicator(std::string identifier, GBytes* icon_png, std::string runtime_dir);
  ~TrayIndicator() override;

  Result<void> create(platform::TraySpec tray) override;

 private:
  static void on_item_activate(GtkMenuItem* item, gpointer self);

  std::string identifier_;
  GBytes* icon_png_;
  std::string runtime_dir_;
  platform::TraySpec menu_;
  AppIndicator* indicator_ = nullptr;
};

}  // namespace velmor::host::gtk
