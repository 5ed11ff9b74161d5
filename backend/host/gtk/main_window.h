// Window "main": a frameless GTK window holding the web view. Closing it only hides it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <optional>

#include "app/app_context.h"
#include "platform/window_host.h"

namespace velmor::host::gtk {

class MainWindow final : public platform::WindowHost {
 public:
  // Creates the window hidden, with `view` inside. Main thread only.
  MainWindow(const WindowConfig& config, WebKitWebView* view, GdkPixbuf* icon);

  void show_main_window() override;
  std::optional<bool> main_window_visible() override;

  // Window operations of the web interface; main thread only.
  void minimize();
  void toggle_maximize();
  void request_close();
  void start_dragging();

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);

  GtkWindow* window_;
  WebKitWebView* view_;
  // The last mouse press inside the view: a drag of the window starts from it.
  struct Press {
    guint button = 1;
    gdouble x_root = 0;
    gdouble y_root = 0;
    guint32 time = GDK_CURRENT_TIME;
  } last_press_;
};

}  // namespace velmor::host::gtk
