// platform::Tray icon and its menu. Without a tray host on the session bus the indicator still
// exists and simply is not shown.
#include "host/gtk/tray_indicator.h"

#include <libayatana-appindicator/app-indicator.h>
#include <sys/stat.h>

#include <cstdio>

namespace velmor::host::gtk {
namespace {

// Builds the tray icon and routes a click on a menu item back to the callback in the TraySpec.
// create writes the icon to disk, because the indicator is given a folder and an icon name instead
// of image data. Each menu widget carries a pointer to its item's id under this key, and
// on_item_activate reads it back. The spec therefore has to stay unchanged in menu_ while the
// widgets exist.
constexpr const char* kItemIdKey = "velmor-item-id";
constexpr const char* kIconName = "velmor-tray";

// Writes the icon into `dir` (made if missing); fails with GLib's text.
Result<void> write_icon(const std::string& dir, GBytes* png) {
  // The result is not checked: an existing folder is fine, and any other failure shows up when the
  // file is written.
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + "/" + kIconName + ".png";
  GError* error = nullptr;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(png, &size));
  if (g_file_set_contents(path.c_str(), data, static_cast<gssize>(size), &error)) return {};
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return fail("failed to create the tray icon: " + text);
}

}  // namespace

// Takes its own reference to the icon bytes. A null icon is accepted here and reported by create.
TrayIndicator::TrayIndicator(std::string identifier, GBytes* icon_png, std::string runtime_dir)
    : identifier_(std::move(identifier)),
      icon_png_(icon_png != nullptr ? g_bytes_ref(icon_png) : nullptr),
      runtime_dir_(std::move(runtime_dir)) {}

TrayIndicator::~TrayIndicator() {
  if (indicator_ != nullptr) g_object_unref(indicator_);
  if (icon_png_ != nullptr) g_bytes_unref(icon_png_);
}

void TrayIndicator::on_item_activate(GtkMenuItem* item, gpointer self) {
  auto* tray = static_cast<TrayIndicator*>(self);
  const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (id != nullptr && tray->menu_.on_menu_event) tray->menu_.on_menu_event(*id);
}

Result<void> TrayIndicator::create(platform::TraySpec tray) {
  if (icon_png_ == nullptr) return fail(std::string("failed to load default window icon"));
  // The icon file goes into the user's private runtime folder and nowhere else.
  if (runtime_dir_.empty()) {
    return fail(std::string("failed to create the tray icon: no private runtime folder"));
  }
  // The move must come before the loop, since the widgets keep the addresses of the ids inside
  // menu_.items.
  menu_ = std::move(tray);
  GtkWidget* menu = gtk_menu_new();
  for (const auto& item : menu_.items) {
    GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
    g_object_set_data(G_OBJECT(widget), kItemIdKey, const_cast<std::string*>(&item.id));
    g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
  }
  gtk_widget_show_all(menu);
  const std::string icon_dir = runtime_dir_ + "/icons";
  // The file has to exist before the indicator is pointed at its folder. The indicator gets the
  // name without ".png", so "velmor-tray" stands for icons/velmor-tray.png.
  if (auto written = write_icon(icon_dir, icon_png_); !written) return fail(written.error());
  indicator_ = app_indicator_new_with_path(
      identifier_.c_str(), kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str());
  if (indicator_ == nullptr) return fail(std::string("failed to create the tray icon"));
  app_indicator_set_title(indicator_, menu_.tooltip.c_str());
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  // A new indicator starts out passive, which means hidden, so it is made active once its title
  // and menu are set.
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  return {};
}

}  // namespace velmor::host::gtk
